/*
 * Renders a help page as plain text: the Usage lines, the first after "usage: " and the rest
 * indented to match, then the About paragraph or the app's own description, then one section per
 * named option group, a commands section and the footer. Names gives an option's flags and value
 * text, and Row pads them into a two-column row with descriptions starting at column 22.
 */
#include "cli/uHelpFormat.h"

#include <sstream>

namespace {

constexpr std::size_t FirstColumn = 22;

std::string Names(const CLI::Option* Option) {
  std::string Text;
  for (const std::string& Short : Option->get_snames()) Text += (Text.empty() ? "-" : ", -") + Short;
  for (const std::string& Long : Option->get_lnames()) Text += (Text.empty() ? "--" : ", --") + Long;
  if (!Option->get_option_text().empty()) Text += " " + Option->get_option_text();
  return Text;
}

void Row(std::ostringstream& Out, const std::string& Left, const std::string& Right) {
  Out << "  " << Left;
  // A name under 20 characters is padded so its description starts at column 22; a longer one, say
  // 24 characters, puts the description on the next line, indented 22 spaces.
  if (Left.size() + 2 < FirstColumn)
    Out << std::string(FirstColumn - 2 - Left.size(), ' ');
  else
    Out << "\n" << std::string(FirstColumn, ' ');
  // Continuation lines of a description line up under its first line.
  for (const char C : Right) {
    Out << C;
    if (C == '\n') Out << std::string(FirstColumn, ' ');
  }
  Out << "\n";
}

}  // namespace

std::string THelpFormatter::make_help(const CLI::App* App, std::string, CLI::AppFormatMode) const {
  std::ostringstream Out;
  std::istringstream Lines(Usage);
  std::string Line;
  for (bool First = true; std::getline(Lines, Line); First = false)
    Out << (First ? "usage: " : "       ") << Line << "\n";
  Out << "\n" << (About.empty() ? App->get_description() : About) << "\n";
  for (const std::string& Group : App->get_groups()) {
    const auto Options = App->get_options([&Group](const CLI::Option* Option) {
      return Option->get_group() == Group && Option->nonpositional();
    });
    // Options with no group name are not listed, and a group holding only positional options
    // prints no heading.
    if (Group.empty() || Options.empty()) continue;
    Out << "\n" << Group << ":\n";
    for (const CLI::Option* Option : Options) Row(Out, Names(Option), Option->get_description());
  }
  const auto Commands = App->get_subcommands([](const CLI::App*) { return true; });
  if (!Commands.empty()) {
    Out << "\ncommands:\n";
    for (const CLI::App* Command : Commands) Row(Out, Command->get_name(), Command->get_description());
  }
  if (!App->get_footer().empty()) Out << "\n" << App->get_footer() << "\n";
  return Out.str();
}
