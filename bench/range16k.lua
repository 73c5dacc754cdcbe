-- 16 KiB range reads at random offsets of the fixture's map archive.
local size = 2831155
math.randomseed(47821)
request = function()
  local start = math.random(0, size - 16384)
  return wrk.format(nil, nil, { ["Range"] = "bytes=" .. start .. "-" .. (start + 16383) })
end
