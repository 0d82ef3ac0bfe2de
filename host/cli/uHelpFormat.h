// Help pages drawn from the command line's own definitions: the usage lines,
// the description, then each group of options with its value and meaning.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

class THelpFormatter : public CLI::Formatter {
 public:
  // Usage: the lines after "usage: ", one per way of calling. About: the
  // paragraph under them (the command's one-line description when empty).
  THelpFormatter(std::string Usage, std::string About = "") : Usage(std::move(Usage)), About(std::move(About)) {}
  std::string make_help(const CLI::App* App, std::string Name, CLI::AppFormatMode Mode) const override;

 private:
  std::string Usage;
  std::string About;
};
