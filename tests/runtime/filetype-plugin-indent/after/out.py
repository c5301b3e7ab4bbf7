import os


def f(a, b,
      c):
    if a:
        if b:
            x = [1, 2,
                 3]
        else:
            y = {
                'k': "v # not a comment (",
            }
    elif c:  # comment (
        return 1
    else:
        pass
    s = """
  free text (
"""
    try:
        z = 1 + \
            2
    except ValueError:
        raise
    finally:
        q = f(
            1,
        )
        return q
