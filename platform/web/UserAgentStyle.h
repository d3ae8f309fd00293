#pragma once
// The web view's own default style sheet: what every page starts from before
// its own styles (block elements, lists, headings, links, hidden head parts).

namespace web {

const char* userAgentStyleSheet();

}  // namespace web
