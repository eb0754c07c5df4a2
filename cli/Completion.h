// Shell completion for bash, zsh and fish, made from the option table the tool parses: a new
// field, switch or command appears in each by itself.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane::cli {

// The choices an option takes, for the options that take one of a few words.
using Choices = std::map<std::string, std::vector<std::string>>;

// Writes the completion script for `shell` ("bash", "zsh" or "fish"); false for another.
bool WriteCompletion(std::ostream& out, const std::string& shell, const CLI::App& app,
                     const Choices& choices);

}  // namespace kelvane::cli
