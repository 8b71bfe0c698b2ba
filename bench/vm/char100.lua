local text = "a text of a hundred characters at most"
local function f()
  local c = text .. string.rep(" ", 100 - #text)
  return c
end
for i = 1, 1000000 do
  local r = f()
end
