-- wrk script: score posts from many devices, each with its own id and a rising score.
local counter = 0
local thread_id = 0
local threads = {}

function setup(thread)
  thread:set("tid", thread_id)
  thread_id = thread_id + 1
end

function init(args)
  counter = 0
end

request = function()
  counter = counter + 1
  local device = string.format("bench-%d-%d", tid, counter % 50000)
  local body = string.format(
    "table=useCorvane&idUser=%s&name=Runner%d&avatar=Null&score=%d&country=%s&win=0&lose=0&fail=0",
    device, counter % 1000, counter, (counter % 7 == 0) and "FR" or "DE")
  return wrk.format("POST", "/PostScoreCV.php",
    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end

function done(summary, latency, requests)
  io.write(string.format("non-2xx or socket errors: %d\n",
    summary.errors.status + summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout))
end
