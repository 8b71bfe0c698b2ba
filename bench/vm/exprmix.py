from decimal import Decimal

c = "abcdefghijklmnopqrst"
n = k = 0
d = Decimal(0)
two5, three, hundred = Decimal("2.5"), Decimal(3), Decimal(100)
for i in range(1, 1000001):
    n = (n + i * 3 - i % 7) % 100000
    d = i * two5 / three
    s = c[2:7]
    t = s.rstrip() + "xy"
    if t > "cdefg" and d > hundred:
        k = k + 1
