#pragma once

#include <string_view>

namespace tavir {

// The phone page the HTTP server serves at "/": one self-contained HTML document (styles and
// script inline, nothing fetched from elsewhere) that drives the console through /api/v1/.
std::string_view RemotePhonePage();

}  // namespace tavir
