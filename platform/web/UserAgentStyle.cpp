#include "platform/web/UserAgentStyle.h"

namespace web {

const char* userAgentStyleSheet() {
    // Only what the pages of a small program need; anything unlisted is inline.
    return R"css(
html { display: block; }
head, style, script, title, meta, link, base, template { display: none; }
body { display: block; margin: 8px; color: black; font-family: sans-serif; font-size: 16px; }
div, p, dl, dt, dd, ul, ol, h1, h2, h3, h4, h5, h6, pre, blockquote, section, article, header, footer, nav, main,
aside, figure, figcaption, address, form, fieldset, center { display: block; }
p, dl, ul, ol, pre, blockquote, figure { margin-top: 1em; margin-bottom: 1em; }
h1 { font-size: 2em; font-weight: bold; margin: 0.67em 0; }
h2 { font-size: 1.5em; font-weight: bold; margin: 0.83em 0; }
h3 { font-size: 1.17em; font-weight: bold; margin: 1em 0; }
h4 { font-weight: bold; margin: 1.33em 0; }
h5 { font-size: 0.83em; font-weight: bold; margin: 1.67em 0; }
h6 { font-size: 0.67em; font-weight: bold; margin: 2.33em 0; }
dd { margin-left: 40px; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
li { display: list-item; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
hr { display: block; margin: 0.5em 0; border-style: inset; border-width: 1px; }
img { display: inline-block; }
br { display: block; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
caption { display: table-caption; text-align: center; }
)css";
}

}  // namespace web
