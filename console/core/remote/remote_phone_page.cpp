#include "console/core/remote/remote_phone_page.h"

namespace tavir {

std::string_view RemotePhonePage() {
  return R"html(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>TAVIR</title></head>
<body><p>TAVIR</p></body></html>
)html";
}

}  // namespace tavir
