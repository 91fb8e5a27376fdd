// A problem's colour as a contest gives it (the balloon colour of a judging system): a CSS
// colour name (red, darkorange, rebeccapurple, any case) or #rgb / #rrggbb. Tested by
// contest_test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jury {

// "#rrggbb" in lower case for a colour, nothing for a text that is not one.
std::optional<std::string> colour_rgb(std::string_view colour);

}  // namespace jury
