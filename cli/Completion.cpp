/*
 * Turns the parser's table of subcommands and options into a completion script that a shell can
 * load. WriteCompletion picks one of three writers by the shell's name. Each writer has
 * CommandsOf, and through it OptionsOf, flatten the CLI::App into plain records, then streams them
 * out in its shell's syntax. Choices are looked up by an option's full name, dashes included, and
 * joined by spaces, so a choice must hold none.
 */
#include "Completion.h"

namespace kelvane::cli {
namespace {

struct Option {
    std::string name;  // "--rockets-left"
    std::string help;
    bool takesValue = false;
    bool file = false;  // its value is a file
};

// A subcommand with its own options only. Those of the tool itself, such as --version, are read
// apart, by Bash alone.
struct Command {
    std::string name, help;
    std::vector<Option> options;
};

// TEXT with each character of SPECIAL behind a backslash.
std::string Escaped(const std::string& text, const std::string& special) {
    std::string escaped;
    for (const char c : text) {
        if (special.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// TEXT as one word of a POSIX shell (bash, zsh), exactly as it stands.
std::string PosixQuoted(const std::string& text) {
    // No escape works inside POSIX single quotes, so a quote in the text closes the word, adds \'
    // and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// TEXT as one word of fish: its single quotes take \' and \\.
std::string FishQuoted(const std::string& text) { return "'" + Escaped(text, "\\'") + "'"; }

// One record per long name. Positionals have no name to complete, and an option with only a short
// name yields nothing.
std::vector<Option> OptionsOf(const CLI::App& app) {
    std::vector<Option> options;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        for (const std::string& name : option->get_lnames()) {
            // Flags expect a minimum of zero values; that is what keeps them out of the value
            // handling in all three writers.
            Option made{"--" + name, option->get_description(),
                        option->get_items_expected_min() > 0, false};
            // Goes by the name alone: another option whose value is a file must be added here, or
            // the scripts offer no files for it.
            made.file = name == "from-json";
            options.push_back(made);
        }
    }
    return options;
}

std::vector<Command> CommandsOf(const CLI::App& app) {
    std::vector<Command> commands;
    // The empty filter asks for every subcommand defined. Calling without an argument would give
    // those parsed, and main writes the script before it parses.
    for (const CLI::App* sub : app.get_subcommands({}))
        commands.push_back({sub->get_name(), sub->get_description(), OptionsOf(*sub)});
    return commands;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

void Bash(std::ostream& out, const CLI::App& app, const Choices& choices) {
    const std::vector<Command> commands = CommandsOf(app);
    std::vector<std::string> top;
    for (const Command& command : commands) top.push_back(command.name);
    for (const Option& option : OptionsOf(app)) top.push_back(option.name);
    // The script's loop stops before the word at the cursor, so a half-typed command is not taken
    // for one. The first match ends it: in `show set`, the command is show.
    out << "# bash completion for kelvane-sse-cli, made by kelvane-sse-cli --completion bash\n"
           "_kelvane_sse_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} sub= i\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n";
    for (const Command& command : commands)
        out << "            " << command.name << ") sub=" << command.name << "; break ;;\n";
    // Command and previous word together select the case, as in set:--statues, so --entry of show
    // and of set stay apart.
    out << "        esac\n    done\n    case \"$sub:$prev\" in\n";
    for (const Command& command : commands) {
        for (const Option& option : command.options) {
            if (!option.takesValue) continue;
            // After an option that takes a value: its choices, a file, or nothing to offer.
            out << "        " << command.name << ":" << option.name << ") ";
            if (choices.count(option.name)) {
                out << "COMPREPLY=($(compgen -W '" << Joined(choices.at(option.name))
                    << "' -- \"$cur\"))";
            } else if (option.file) {
                out << "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";
            } else {
                // Returning with an empty list keeps file names from being offered where another
                // kind of value is wanted, such as a count.
                out << "COMPREPLY=()";
            }
            out << "; return ;;\n";
        }
    }
    out << "    esac\n    local words\n    case $sub in\n        '') words='" << Joined(top)
        << "' ;;\n";
    for (const Command& command : commands) {
        std::vector<std::string> names;
        for (const Option& option : command.options) names.push_back(option.name);
        out << "        " << command.name << ") words='" << Joined(names) << "' ;;\n";
    }
    out << "    esac\n"
           "    if [[ -z $sub || $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    else\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")  # spaces kept\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _kelvane_sse_cli kelvane-sse-cli\n";
}

void Zsh(std::ostream& out, const CLI::App& app, const Choices& choices) {
    const std::vector<Command> commands = CommandsOf(app);
    out << "#compdef kelvane-sse-cli\n"
           "# zsh completion for kelvane-sse-cli, made by kelvane-sse-cli --completion zsh\n"
           "local -a commands\ncommands=(\n";
    // _describe splits each at its first colon not behind a backslash.
    for (const Command& command : commands)
        out << "    " << PosixQuoted(Escaped(command.name, ":") + ":" + command.help) << "\n";
    out << ")\nif (( CURRENT == 2 )); then\n    _describe 'command' commands\n    return\nfi\n"
           "case $words[2] in\n";
    for (const Command& command : commands) {
        out << "    " << command.name << ")\n        _arguments";
        for (const Option& option : command.options) {
            // An explanation in _arguments' brackets ends at a bracket not behind a backslash.
            std::string argument = option.name + "[" + Escaped(option.help, "\\[]") + "]";
            if (option.takesValue) {
                // A spec continues as :message:action, for example :value:(have-access no-access
                // dont-change) for --statues. With neither choices nor a file the action stays
                // empty and nothing is offered.
                argument += ":value:";
                if (choices.count(option.name)) {
                    argument += "(" + Joined(choices.at(option.name)) + ")";
                } else if (option.file) {
                    argument += "_files";
                }
            }
            // Quoting comes after the bracket escapes: the shell removes the quotes, and
            // _arguments still receives the backslashes.
            out << " \\\n            " << PosixQuoted(argument);
        }
        out << " \\\n            '*:file:_files' ;;\n";
    }
    out << "esac\n";
}

void Fish(std::ostream& out, const CLI::App& app, const Choices& choices) {
    const std::vector<Command> commands = CommandsOf(app);
    out << "# fish completion for kelvane-sse-cli, made by kelvane-sse-cli --completion fish\n";
    for (const Command& command : commands) {
        out << "complete -c kelvane-sse-cli -f -n __fish_use_subcommand -a " << command.name
            << " -d " << FishQuoted(command.help) << "\n";
        for (const Option& option : command.options) {
            out << "complete -c kelvane-sse-cli -n '__fish_seen_subcommand_from " << command.name
                << "' -l " << option.name.substr(2);
            if (option.takesValue) {
                // In fish, -r demands a value and -F allows files for it; -x demands one and shuts
                // files out, so the choices added below are all that is offered.
                out << (option.file ? " -r -F" : " -x");
                if (choices.count(option.name))
                    out << " -a '" << Joined(choices.at(option.name)) << "'";
            }
            out << " -d " << FishQuoted(option.help) << "\n";
        }
    }
}

}  // namespace

// True says only that the shell is known. A failed write shows in the stream's state, which main
// checks through Flushed.
bool WriteCompletion(std::ostream& out, const std::string& shell, const CLI::App& app,
                     const Choices& choices) {
    if (shell == "bash") {
        Bash(out, app, choices);
    } else if (shell == "zsh") {
        Zsh(out, app, choices);
    } else if (shell == "fish") {
        Fish(out, app, choices);
    } else {
        return false;
    }
    return true;
}

}  // namespace kelvane::cli
