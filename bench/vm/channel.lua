-- 10^6 records written in the channel format (escaped, delimiter after
-- every value, flushed per record as a channel does), then read back:
-- continuation lines joined, fields split and unescaped, the INTEGER
-- converted.
local path = arg[1]

local function esc(s)
  return (s:gsub('[\\\n|]', '\\%0'))
end

local f = assert(io.open(path, 'w'))
for i = 1, 1000000 do
  f:write(esc(tostring(i)), '|', esc('a text|with a delimiter'), '|', esc('plain'), '|\n')
  f:flush()
end
f:close()

local find, sub, byte, concat = string.find, string.sub, string.byte, table.concat
local n = 0
local pending = nil
for line in io.lines(path) do
  local body = pending and (pending .. line) or line
  local tail = #body:match('\\*$')
  if tail % 2 == 1 then
    pending = sub(body, 1, -2) .. '\n'
  else
    pending = nil
    -- A field ends at each unescaped delimiter; an escape keeps the
    -- character after the backslash.
    local fields, parts, i = {}, {}, 1
    while true do
      local j = find(body, '[\\|]', i)
      if not j then break end
      parts[#parts + 1] = sub(body, i, j - 1)
      if byte(body, j) == 92 then
        parts[#parts + 1] = sub(body, j + 1, j + 1)
        i = j + 2
      else
        fields[#fields + 1] = concat(parts)
        parts = {}
        i = j + 1
      end
    end
    if i <= #body then
      parts[#parts + 1] = sub(body, i)
      fields[#fields + 1] = concat(parts)
    end
    local a = tonumber(fields[1])
    local b, c = fields[2], fields[3]
    n = n + 1
  end
end
print(n .. '|')
