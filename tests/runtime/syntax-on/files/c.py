def f(x):
    return "str" + x  # note
    """doc
string"""
@dec
n = 42
