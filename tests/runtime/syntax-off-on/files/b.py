def f():
    return "x"  # note
