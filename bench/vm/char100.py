def f():
    c = "a text of a hundred characters at most".ljust(100)
    return c

for i in range(1, 1000001):
    r = f()
