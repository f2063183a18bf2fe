-- wrk script: country top-30 reads, the request every run start makes.
wrk.method = "POST"
wrk.path = "/GetScoreCountryCV.php"
wrk.body = "table=useCorvane&limit=30&country=DE"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

function done(summary, latency, requests)
  io.write(string.format("non-2xx or socket errors: %d\n",
    summary.errors.status + summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout))
end
