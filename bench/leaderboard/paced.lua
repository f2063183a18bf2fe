-- wrk script: the same requests as post.lua / country.lua at a fixed overall rate, so the
-- latency figures are taken at a known load. RATE (requests/s) and CONNS come from the
-- environment; MODE is "post" or "country".
local rate = tonumber(os.getenv("RATE") or "1000")
local conns = tonumber(os.getenv("CONNS") or "64")
local mode = os.getenv("MODE") or "country"
local counter = 0
local thread_id = 0

function setup(thread)
  thread:set("tid", thread_id)
  thread_id = thread_id + 1
end

function delay()
  -- Each connection waits its share of the interval before its next request.
  return conns * 1000 / rate
end

request = function()
  counter = counter + 1
  if mode == "post" then
    local body = string.format(
      "table=useCorvane&idUser=paced-%d-%d&name=Runner&avatar=Null&score=%d&country=DE&win=0&lose=0&fail=0",
      tid, counter % 50000, counter)
    return wrk.format("POST", "/PostScoreCV.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
  end
  return wrk.format("POST", "/GetScoreCountryCV.php",
    {["Content-Type"] = "application/x-www-form-urlencoded"},
    "table=useCorvane&limit=30&country=DE")
end

function done(summary, latency, requests)
  io.write(string.format("non-2xx or socket errors: %d\n",
    summary.errors.status + summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout))
end
