// LoopbackHttp: one plain HTTP/1.1 request to a server the tests started on 127.0.0.1.
#pragma once

#include <string>

namespace vel::test {

// The whole answer (status line, headers, body), or empty when nothing listens. A POST
// body goes as a URL-encoded form.
std::string HttpRequest(int port, const std::string& method, const std::string& path,
                        const std::string& body = {});
// The value of one line of the server's /metrics (name with its labels), or -1.
long MetricValue(int port, const std::string& name);
// Escapes a form value (letters, digits and -_. stay as they are).
std::string FormEscape(const std::string& value);

}  // namespace vel::test
