-- Lua has no decimal type: d is a double here.
local c = "abcdefghijklmnopqrst"
local n, k, d = 0, 0, 0.0
for i = 1, 1000000 do
  n = (n + i * 3 - i % 7) % 100000
  d = i * 2.5 / 3
  local s = string.sub(c, 3, 7)
  local t = (s:gsub("%s+$", "")) .. "xy"
  if t > "cdefg" and d > 100 then k = k + 1 end
end
