// kelvane-sse-cli: the editor's edits from a terminal and in scripts, on the same core as
// the window and with the same checks and guards. Links no Qt.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include <nlohmann/json.hpp>

#include "Completion.h"
#include "FieldWords.h"
#include "Platform.h"
#include "Wording.h"
#include "fields/NumberRules.h"
#include "save/Journal.h"
#include "save/Save.h"

namespace {

using namespace kelvane;

// The ten values as the window shows them after a load: minutes, seconds and "Msec" above
// 59 are shown as 59.
std::array<std::string, kFieldCount> Shown(std::array<std::string, kFieldCount> texts) {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (kFieldMap[i].heldAt59) texts[i] = HeldAt59(texts[i]);
    }
    return texts;
}

// The length of the UTF-8 sequence that starts at `at`, or 0 where the bytes are not UTF-8.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if (length == 3 &&
        ((lead == 0xE0 && byte(at + 1) < 0xA0) || (lead == 0xED && byte(at + 1) >= 0xA0)))
        return 0;
    if (length == 4 &&
        ((lead == 0xF0 && byte(at + 1) < 0x90) || (lead == 0xF4 && byte(at + 1) >= 0x90)))
        return 0;
    return length;
}

bool IsUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// A JSON string: valid UTF-8 whatever `text` holds, each byte that is not UTF-8 written as
// U+FFFD (the exact bytes of such a name go in "file_hex", see FileJson).
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        const char c = text[at];
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

// The "file" member of a JSON line; a name that is not UTF-8 also gets "file_hex", its
// exact bytes in hexadecimal.
std::string FileJson(const std::string& file) {
    std::string out = "\"file\": " + JsonString(file);
    if (!IsUtf8(file)) {
        out += ", \"file_hex\": \"";
        for (const char c : file) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
            out += hex;
        }
        out += "\"";
    }
    return out;
}

// Rows in aligned columns, two spaces apart: the first column to the left, the others (numbers,
// and the names over them) to the right.
void PrintTable(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        width.resize(std::max(width.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], platform::DisplayWidth(row[c]));
    }
    for (const auto& row : rows) {
        std::string line = row[0] + std::string(width[0] - platform::DisplayWidth(row[0]), ' ');
        for (std::size_t c = 1; c < row.size(); ++c)
            line += "  " + std::string(width[c] - platform::DisplayWidth(row[c]), ' ') + row[c];
        std::cout << line << '\n';
    }
}

// Says on standard error what a call found of an interrupted save or a rewrite's leftover.
void Notes(const save::Result& result, const std::string& file) {
    if (const std::string note = cli::RecoveryNote(result, file); !note.empty())
        std::cerr << "kelvane-sse-cli: " << note << '\n';
    if (const std::string note = cli::LeftoverNote(result); !note.empty())
        std::cerr << "kelvane-sse-cli: " << note << '\n';
}

// Loads the file; says so on standard error if that undid an interrupted save.
save::Result Load(const std::string& file, const save::Context& context = {}) {
    const auto result = save::LoadStateFile(file, context);
    Notes(result, file);
    return result;
}

// `quiet`: no word of values this game never keeps (the JSON keys of them stay: they are data).
int Show(const std::vector<std::string>& files, bool json, bool quiet, const std::string& entry) {
    int status = 0;
    std::vector<std::vector<std::string>> rows;
    save::Context context;
    context.entry = entry;
    for (const std::string& file : files) {
        const auto result = Load(file, context);
        if (result.outcome() != save::Outcome::Loaded) {
            const std::string why = cli::LoadFailed(result, file, false);
            if (json) {
                std::cout << "{" << FileJson(file) << ", \"error\": " << JsonString(why) << "}\n";
            } else {
                std::cerr << "kelvane-sse-cli: " << why << '\n';
            }
            status = 1;
            continue;
        }
        const auto& values = result.As<save::Values>();
        const auto texts = Shown(values.texts);
        const std::string caution = cli::AnotherGameNote(values.fieldBytes, file);
        if (json) {
            std::cout << "{" << FileJson(file);
            if (!result.entry.empty()) std::cout << ", \"entry\": " << JsonString(result.entry);
            for (std::size_t i = 0; i < kFieldCount; ++i)
                std::cout << ", \"" << kFieldMap[i].key << "\": " << texts[i];
            // A state that may be another game's: which values say so, and the words.
            if (!caution.empty()) {
                std::cout << ", \"outside_the_game\": [";
                const char* comma = "";
                for (const OutsideTheGame& value : ValuesOutsideTheGame(values.fieldBytes)) {
                    std::cout << comma << "\"" << kFieldMap[value.field].key << "\"";
                    comma = ", ";
                }
                std::cout << "], \"warning\": " << JsonString(caution);
            }
            std::cout << "}\n";
        } else {
            if (!caution.empty() && !quiet) std::cerr << "kelvane-sse-cli: " << caution << '\n';
            std::vector<std::string> row{result.entry.empty() ? file
                                                              : file + " [" + result.entry + "]"};
            row.insert(row.end(), texts.begin(), texts.end());
            rows.push_back(std::move(row));
        }
    }
    if (!json && !rows.empty()) {
        std::vector<std::string> header{"file"};
        for (const Field& field : kFieldMap) header.emplace_back(field.key);
        rows.insert(rows.begin(), header);
        PrintTable(rows);
    }
    return status;
}

// The values of a `show --json` line, for `set --from-json`: each field's text, or none where
// the line has no key for it (the file's value stays).
using JsonValues = std::array<std::optional<std::string>, kFieldCount>;

// Reads the values out of a `show --json` line in the file at `path`. The other keys show
// writes (the file, its name's bytes, an archive's entry, the warning of another game's
// values) are passed over; any other key, a key twice, a value that is not a whole number, or
// text that is not one JSON object is an error, told before any state is touched.
std::variant<JsonValues, std::string> ReadJsonValues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "--from-json: " + path + " cannot be read";
    constexpr std::size_t kMost = 64 * 1024;  // a line of show --json is a few hundred bytes
    // One byte more than a line can be, and no further: an endless device or a large file is
    // told as larger without being read.
    std::string text(kMost + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMost)
        return "--from-json: " + path + " is larger than a line of show --json";
    std::set<std::string> keys;
    bool twice = false;
    const nlohmann::json::parser_callback_t callback =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (depth == 1 && event == nlohmann::json::parse_event_t::key &&
                !keys.insert(parsed.get<std::string>()).second) {
                twice = true;
            }
            return true;
        };
    const nlohmann::json object = nlohmann::json::parse(text, callback, false);
    if (object.is_discarded() || !object.is_object())
        return "--from-json: " + path + " does not hold one JSON object, as show --json writes";
    if (twice) return "--from-json: " + path + " names a key twice";
    if (object.contains("error"))
        return "--from-json: " + path + " is the line of a file show could not load";
    static const std::set<std::string> passedOver{"file", "file_hex", "entry", "outside_the_game",
                                                  "warning"};
    JsonValues values;
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        const nlohmann::json& value = item.value();
        const auto field = std::find_if(kFieldMap.begin(), kFieldMap.end(),
                                        [&key](const Field& f) { return f.key == key; });
        if (field == kFieldMap.end()) {
            if (passedOver.count(key)) continue;
            return "--from-json: " + path + " has the key \"" + key +
                   "\", which is no value of a state";
        }
        if (!value.is_number_integer())
            return "--from-json: the value of \"" + key + "\" is not a whole number";
        values[static_cast<std::size_t>(field - kFieldMap.begin())] = value.dump();
    }
    return values;
}

struct Edits {
    std::array<std::string, kFieldCount> texts;
    std::array<CLI::Option*, kFieldCount> given{};
    JsonValues fromJson;  // of --from-json; an option of its own goes first
    std::map<Check, bool> checks;
    std::string statue;
    bool dryRun = false;
    bool quiet = false;
    std::string entry;  // of an archive of states: the one to change
};

// The text a save puts into the box of `field`, as it would be typed into the window (where
// minutes, seconds and "Msec" hold at 59); none where the box keeps what the file holds.
std::optional<std::string> TypedText(const Edits& edits, std::size_t field) {
    const std::optional<std::string> text =
        edits.given[field]->count() > 0 ? std::optional(edits.texts[field]) : edits.fromJson[field];
    if (!text || !kFieldMap[field].heldAt59) return text;
    return HeldAt59(*text);
}

int Set(const std::vector<std::string>& files, const Edits& edits) {
    const std::string separator = std::localeconv()->decimal_point;
    // A text no box can hold would be refused in every file alike: it is said once, and no
    // file is opened. (The boxes not named are the file's own values, which always fit.)
    EditorModel probe;
    probe.texts.fill("0");
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (const auto text = TypedText(edits, i)) probe.texts[i] = *text;
    }
    if (const auto invalid = PlanSave(probe, separator).invalidField) {
        std::cerr << "kelvane-sse-cli: "
                  << cli::BoxRefused(*invalid, probe.texts[*invalid], separator) << '\n';
        return 1;
    }
    int saved = 0, warned = 0, refused = 0;
    const auto refuse = [&](const std::string& why) {
        std::cerr << "kelvane-sse-cli: " << why << '\n';
        ++refused;
    };
    for (const std::string& file : files) {
        // The lock from the load to the save: another editor's save cannot come in between,
        // so the save writes over exactly the values this load read. A dry run only reads.
        save::Hold hold;
        save::Context context{SystemFiles(), separator, edits.dryRun};
        context.entry = edits.entry;
        context.program = "kelvane-sse-cli";
        context.keepHistory = true;
        if (!edits.dryRun) {
            const auto held = save::HoldStateFile(file, hold);
            if (held.outcome() != save::Outcome::Held) {
                refuse(cli::LoadFailed(held, file, true));
                continue;
            }
            context.hold = &hold;
        }
        const auto loaded = Load(file, context);
        if (loaded.outcome() != save::Outcome::Loaded) {
            refuse(cli::LoadFailed(loaded, file, true));
            continue;
        }
        // What the file holds, but for what the options name; minutes, seconds and "Msec"
        // as typed into the window, where they hold at 59.
        const auto& values = loaded.As<save::Values>();
        if (const std::string caution = cli::AnotherGameNote(values.fieldBytes, file);
            !caution.empty() && !edits.quiet) {
            std::cerr << "kelvane-sse-cli: " << caution << '\n';
        }
        EditorModel model;
        model.texts = values.texts;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (const auto text = TypedText(edits, i)) model.texts[i] = *text;
        }
        for (const auto& [check, on] : edits.checks) model.SetChecked(check, on);
        if (edits.statue == "have-access") model.statue = StatueChoice::HaveAccess;
        if (edits.statue == "no-access") model.statue = StatueChoice::NoAccess;
        if (edits.statue == "dont-change") model.statue = StatueChoice::DontChange;

        const auto result =
            save::SaveStateFile(file, model, save::Basis{file, values.fieldBytes}, context);
        if (result.outcome() == save::Outcome::DryRun) {
            ++saved;
            if (edits.quiet) continue;
            const auto& plan = result.As<save::Changes>();
            const std::size_t n = plan.changes.size();
            std::printf("%s: %zu %s would change\n", file.c_str(), n, n == 1 ? "byte" : "bytes");
            // A compressed file has no file offset for a work-RAM byte: it is written anew.
            if (!plan.inPlace)
                std::printf("  the file would be written anew; work-RAM addresses:\n");
            for (const auto& change : plan.changes) {
                std::printf(
                    "  %s %llu (0x%llX): %02X -> %02X\n", plan.inPlace ? "offset" : "work RAM",
                    static_cast<unsigned long long>(change.offset),
                    static_cast<unsigned long long>(change.offset), change.before, change.after);
            }
        } else if (result.outcome() == save::Outcome::Saved) {
            ++saved;
            if (edits.quiet) continue;
            if (result.As<save::Written>().nothingChanged)
                std::cout << "The file: " << file
                          << " already holds these values; nothing was written\n";
            else
                std::cout << cli::SaveOutcome(result, file, {}, separator) << '\n';
        } else {
            const auto* invalid = result.If<save::Refused>();
            const std::string text = invalid ? model.texts[invalid->field] : "";
            std::cerr << "kelvane-sse-cli: " << cli::SaveOutcome(result, file, text, separator)
                      << '\n';
            ++(save::WrittenWithAWarning(result.outcome()) ? warned : refused);
        }
    }
    if (files.size() > 1 && !edits.quiet) {
        std::string summary = std::to_string(saved) + (edits.dryRun ? " checked" : " saved");
        if (warned > 0) summary += ", " + std::to_string(warned) + " saved with a warning";
        summary += ", " + std::to_string(refused) + " refused";
        std::cout << summary << '\n';
    }
    return warned + refused > 0 ? 1 : 0;
}

// The values of two states that differ, as show prints them: none (0), some (1), or a file
// that cannot be loaded (2), as diff says of two files.
int Diff(const std::string& first, const std::string& second, bool json) {
    std::array<std::array<std::string, kFieldCount>, 2> texts;
    int status = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& file = i == 0 ? first : second;
        const auto result = Load(file);
        if (result.outcome() != save::Outcome::Loaded) {
            std::cerr << "kelvane-sse-cli: " << cli::LoadFailed(result, file, false) << '\n';
            status = 2;
            continue;
        }
        texts[i] = Shown(result.As<save::Values>().texts);
    }
    if (status != 0) return status;
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (texts[0][i] != texts[1][i]) differ.push_back(i);
    }
    if (json) {
        std::cout << "{\"a\": " << JsonString(first) << ", \"b\": " << JsonString(second)
                  << ", \"differences\": {";
        const char* comma = "";
        for (const std::size_t i : differ) {
            std::cout << comma << "\"" << kFieldMap[i].key << "\": [" << texts[0][i] << ", "
                      << texts[1][i] << "]";
            comma = ", ";
        }
        std::cout << "}}\n";
    } else if (!differ.empty()) {
        std::vector<std::vector<std::string>> rows{{"field", first, second}};
        for (const std::size_t i : differ)
            rows.push_back({std::string(kFieldMap[i].key), texts[0][i], texts[1][i]});
        PrintTable(rows);
    }
    return differ.empty() ? 0 : 1;
}

// Undoes the newest kept save of the file that is not undone yet.
int Undo(const std::string& file) {
    save::Context context;
    context.program = "kelvane-sse-cli";
    context.keepHistory = true;
    const auto result = save::UndoLastSave(file, context);
    Notes(result, file);
    const std::string said = cli::UndoOutcome(result, file);
    if (result.outcome() == save::Outcome::Saved) {
        std::cout << said << '\n';
        return 0;
    }
    std::cerr << "kelvane-sse-cli: " << said << '\n';
    return 1;
}

// What the ten values' bytes of a kept save were and became, for those it changed.
std::string ChangesOf(const HistoryEntry& entry) {
    const auto before = FieldValues(entry.before), after = FieldValues(entry.after);
    std::string changes;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (before[i] == after[i]) continue;
        if (!changes.empty()) changes += ", ";
        changes += std::string(kFieldMap[i].key) + " " + std::to_string(before[i]) + " -> " +
                   std::to_string(after[i]);
    }
    return changes.empty() ? "improvements or statues only" : changes;
}

// One save kept, as a line of JSON: when, by which program, how, whether the next undo takes
// it back, and each of the ten values it changed, before and after.
std::string HistoryJson(const std::string& file, const HistoryEntry& entry, bool next) {
    std::string out = "{" + FileJson(file) +
                      ", \"saved\": " + JsonString(cli::LocalTime(entry.saved)) +
                      ", \"program\": " + JsonString(entry.program) + ", \"how\": \"";
    out += entry.undoes != 0                           ? "undo"
           : entry.kind == HistoryEntry::Kind::InPlace ? "patched"
                                                       : "written anew";
    out += "\"";
    if (entry.undoes != 0) out += ", \"undoes\": " + JsonString(cli::LocalTime(entry.undoes));
    out += std::string(", \"next_to_undo\": ") + (next ? "true" : "false") + ", \"changes\": {";
    const auto before = FieldValues(entry.before), after = FieldValues(entry.after);
    const char* comma = "";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (before[i] == after[i]) continue;
        out += std::string(comma) + "\"" + std::string(kFieldMap[i].key) +
               "\": {\"before\": " + std::to_string(before[i]) +
               ", \"after\": " + std::to_string(after[i]) + "}";
        comma = ", ";
    }
    return out + "}}";
}

// The saves of the file that are kept, newest first: when, by which program, how, and what
// each changed of the ten values; the one the next undo takes back is marked. With `json`,
// a line of JSON a save (none when none is kept).
int ShowHistory(const std::string& file, bool json) {
    const auto saves = save::SavesOf(file);
    if (!saves) {
        const std::string why =
            "the saves of " + file + " that are kept cannot be read: " + saves.error().reason;
        if (json) {
            std::cout << "{" << FileJson(file) << ", \"error\": " << JsonString(why) << "}\n";
        } else {
            std::cerr << "kelvane-sse-cli: " << why << '\n';
        }
        return 1;
    }
    const std::optional<std::size_t> next = History::NextToUndo(*saves);
    if (json) {
        for (std::size_t i = 0; i < saves->size(); ++i)
            std::cout << HistoryJson(file, (*saves)[i], next && *next == i) << '\n';
        return 0;
    }
    if (saves->empty()) {
        std::cout << "No save of " << file << " is kept.\n";
        return 0;
    }
    for (std::size_t i = 0; i < saves->size(); ++i) {
        const HistoryEntry& entry = (*saves)[i];
        std::string how = entry.kind == HistoryEntry::Kind::InPlace ? "patched" : "written anew";
        if (entry.undoes != 0) how = "undo of the save of " + cli::LocalTime(entry.undoes);
        std::cout << (next && *next == i ? "* " : "  ") << cli::LocalTime(entry.saved) << "  "
                  << entry.program << "  " << how << ": " << ChangesOf(entry) << '\n';
    }
    if (next) std::cout << "(* the save an undo would take back)\n";
    return 0;
}

// Output that did not reach its file (a full disk, a closed pipe) is a failure, never a
// success: `failed` is the exit status then.
int Flushed(int status, int failed) {
    errno = 0;
    std::cout.flush();
    if (std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int error = errno;
    std::cerr << "kelvane-sse-cli: the output could not be written"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    return std::max(status, failed);
}

// The lines of the tool's help that show where this system's emulators keep their states, from
// the table the window's open dialog reads.
std::string StateFolderExamples() {
    std::string lines;
    const auto example = [&lines](std::string path, const std::string& emulator) {
        std::replace(path.begin(), path.end(), '/', platform::kSeparator);
        // Quoted where the tool expands the wildcards itself, as a path there may hold spaces.
        if (!platform::kShellExpandsWildcards) path = "\"" + path + "\"";
        lines += "  kelvane-sse-cli show " + path + "    (" + emulator + ")\n";
    };
    for (const platform::EmulatorFolder& folder : platform::EmulatorFolders()) {
        if (!folder.states) continue;
        const std::string where = platform::FolderAsTyped(folder) + "/";
        example(where + folder.states, folder.emulator);
        if (folder.perCore)
            example(where + "*/" + folder.states,
                    std::string(folder.emulator) + ", with a folder per core");
    }
    example("GAME_FOLDER/bsnes/states/Quick/*.bst", "bsnes");
    return lines;
}

// What the manual says beyond the options, for where there is no manual (Windows).
std::string ToolFooter() {
    const std::string journals = DefaultJournalFolder();
    return "One file, many programs: each load and save locks the file against the window's saves "
           "and other runs of this tool, and set holds the lock from its load to its save. A file "
           "another program has locked is waited for up to 2 seconds, then refused. A save writes "
           "only the bytes that change; if another program writes the file during the save, it "
           "says \"Save Uncertain\", never \"saved successfully\".\n\n"
           "Files: the journals of saves under way are kept in " +
           (journals.empty() ? std::string("no folder (none can be named)") : journals) +
           ", which must be yours alone. A save cut short (the tool killed, the machine off) is "
           "undone at the next load or save of its file; set --dry-run says what it would do.\n\n"
           "Where the emulators keep their states, by default:\n" +
           StateFolderExamples() +
           (platform::kShellExpandsWildcards
                ? std::string()
                : std::string("The tool expands * and ? itself. Snes9x keeps its states in the "
                              "Saves folder beside snes9x.exe.\n")) +
           "\nExit status: 0 when every file was saved, shown or checked; 1 when any was refused "
           "or saved with a warning; 2 for a usage error, which touches no file. diff: 0 when no "
           "value differs, 1 when some do, 2 when a file cannot be loaded. Output that cannot be "
           "written (a full disk) is a failure: 1, or 2 for diff.";
}

// Each command's help is its own; what they share is said once, in the tool's --help.
void OwnFooter(CLI::App* command, const std::string& status) {
    command->footer(status + "\n\nLocks, journals, where the emulators keep their states: " +
                    "kelvane-sse-cli --help.");
}

constexpr const char* kEntryHelp =
    "Of a bsnes archive of states (.bsz), the state inside it, by its name in the archive "
    "(\"Quick/Slot 2.bst\"); by default its first quick-save slot";
const std::vector<std::string> kStatueWords{"have-access", "no-access", "dont-change"};

// What each command was given. The options are bound to these members: they stay put.
struct Commands {
    CLI::App *show = nullptr, *set = nullptr, *undo = nullptr, *history = nullptr, *diff = nullptr;
    std::vector<std::string> showFiles, setFiles;
    bool showJson = false, showQuiet = false, historyJson = false, diffJson = false;
    std::string showEntry, fromJson, undoFile, historyFile, diffFirst, diffSecond;
    Edits edits;
};

void AddShow(CLI::App& app, Commands& given) {
    CLI::App* show = given.show = app.add_subcommand("show", "Print the ten values of each file");
    OwnFooter(show, "Exit status: 0 when every file was shown; 1 when any could not be loaded.");
    show->add_option("FILE", given.showFiles, "Save states")->required();
    show->add_flag("--json", given.showJson, "One JSON object per file, one per line");
    show->add_flag("-q,--quiet", given.showQuiet, "No word of values this game never keeps");
    show->add_option("--entry", given.showEntry, kEntryHelp);
}

void AddSet(CLI::App& app, Commands& given) {
    CLI::App* set = given.set = app.add_subcommand(
        "set",
        "Change what the options name in each file, and save it; each file is all or nothing");
    OwnFooter(set,
              "Exit status: 0 when every file was saved or checked; 1 when any was refused or "
              "saved with a warning; 2 for a usage error, which touches no file.");
    set->add_option("FILE", given.setFiles, "Save states")->required();
    Edits& edits = given.edits;
    // A count typed into the window's box is read leniently ("12 apples" is 12); in a script
    // such a text is a typo, and a usage error.
    const CLI::Validator number(
        [](std::string& text) {
            return IsWholeNumber(text) ? std::string() : "\"" + text + "\" is not a number";
        },
        "NUMBER");
    // One option per field of the field map, named after its key.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        std::string name = "--" + std::string(kFieldMap[i].key);
        std::replace(name.begin(), name.end(), '_', '-');
        const bool count = kFieldMap[i].encoding == Encoding::Count;
        edits.given[i] = set->add_option(
            name, edits.texts[i],
            count ? "A count, as typed into its box" : "A time value, as typed into its box");
        if (count) edits.given[i]->check(number);
    }
    // One switch per improvement a check box switches on, named after its patch set's key.
    std::map<std::string_view, CLI::Option*> switches;
    for (const SwitchWords& words : kSwitchWords) {
        const auto patch = std::find_if(PatchSets().begin(), PatchSets().end(),
                                        [&](const PatchSet& p) { return p.key == words.key; });
        if (patch == PatchSets().end() || !patch->byCheck) std::abort();  // kSwitchWords is wrong
        const Check check = patch->check;
        std::string name = "--" + std::string(words.key);
        std::replace(name.begin(), name.end(), '_', '-');
        switches[words.key] = set->add_flag_callback(
            name, [&edits, check] { edits.checks[check] = true; }, std::string(words.help));
    }
    switches.at("all")->excludes(switches.at("hb"));  // as the window keeps them apart
    set->add_option("--statues", edits.statue, "What a save does to the statues of Tourian")
        ->check(CLI::IsMember(kStatueWords));
    set->add_flag("--dry-run", edits.dryRun, "Print every byte that would change; write nothing");
    set->add_flag("--quiet,-q", edits.quiet, "Print only what went wrong");
    set->add_option("--entry", edits.entry, kEntryHelp);
    set->add_option("--from-json", given.fromJson,
                    "Take the values of a line of show --json in this file (an option of its "
                    "own goes first); keys it lacks keep what each file holds")
        ->check(CLI::ExistingFile);
}

void AddTheWayBack(CLI::App& app, Commands& given) {
    CLI::App* undo = given.undo = app.add_subcommand(
        "undo",
        "Undo the last save of the file that is not undone yet, if the file still holds "
        "exactly what that save left");
    OwnFooter(undo, "Exit status: 0 when the save was undone; 1 when it was not.");
    undo->add_option("FILE", given.undoFile, "A save state")->required();
    CLI::App* history = given.history = app.add_subcommand(
        "history", "List the saves of the file that are kept, newest first, for undo");
    OwnFooter(history, "Exit status: 0 when the saves kept were listed; 1 when they could not be.");
    history->add_option("FILE", given.historyFile, "A save state")->required();
    history->add_flag("--json", given.historyJson,
                      "One JSON object a save: when, by which program, how, and its changes");
}

void AddDiff(CLI::App& app, Commands& given) {
    CLI::App* diff = given.diff = app.add_subcommand(
        "diff", "Print the values that differ between two states; exit 0 when none differ");
    OwnFooter(diff,
              "Exit status: 0 when no value differs, 1 when some do, 2 when a file cannot be "
              "loaded.");
    diff->add_option("A", given.diffFirst, "A save state")->required();
    diff->add_option("B", given.diffSecond, "Another save state")->required();
    diff->add_flag("--json", given.diffJson,
                   "One JSON object: both files, and each value that differs");
}

// A usage error, said before any file is touched.
int UsageError(const std::string& what) {
    std::cerr << "kelvane-sse-cli: " << what << "\nRun with --help for more information.\n";
    return 2;
}

// What the parsed command line asks, once its names are checked: the exit status.
int Run(Commands& given) {
    given.showFiles = platform::WithWildcardsExpanded(given.showFiles);
    given.setFiles = platform::WithWildcardsExpanded(given.setFiles);
    // "-" is standard input to many tools; this one reads only files, and says so before any
    // file is touched.
    std::vector<std::string> named = given.showFiles;
    named.insert(named.end(), given.setFiles.begin(), given.setFiles.end());
    named.insert(named.end(),
                 {given.undoFile, given.historyFile, given.diffFirst, given.diffSecond});
    if (std::find(named.begin(), named.end(), "-") != named.end())
        return UsageError("-: it reads no standard input: name a file");
    Edits& edits = given.edits;
    if (given.set->parsed() && !given.fromJson.empty()) {
        auto read = ReadJsonValues(given.fromJson);
        if (const std::string* error = std::get_if<std::string>(&read)) return UsageError(*error);
        edits.fromJson = std::get<JsonValues>(std::move(read));
    }
    // Only a command that loads or saves sweeps the journal folder; a dry run changes nothing.
    if (!given.history->parsed() && (!given.set->parsed() || !edits.dryRun))
        save::RemoveOrphanJournals();
    if (given.show->parsed())
        return Show(given.showFiles, given.showJson, given.showQuiet, given.showEntry);
    if (given.diff->parsed()) return Diff(given.diffFirst, given.diffSecond, given.diffJson);
    if (given.undo->parsed()) return Undo(given.undoFile);
    if (given.history->parsed()) return ShowHistory(given.historyFile, given.historyJson);
    return Set(given.setFiles, edits);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // The arguments as the user typed them, in UTF-8 on Windows as every text of the program
    // is there, and UTF-8 to its console.
    std::vector<std::string> arguments = platform::Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();
    platform::UseUtf8Console();
    CLI::App app{
        "Shows and changes the ammunition and the play time of the save states of ZSNES, "
        "Snes9x, RetroArch, bsnes, ares and Mesen 2, as the Kelvane Save State Editor does.",
        "kelvane-sse-cli"};
    app.set_version_flag("--version", "kelvane-sse-cli " KELVANE_VERSION);
    app.require_subcommand(1, 1);
    app.footer(ToolFooter());
    Commands given;
    AddShow(app, given);
    AddSet(app, given);
    AddTheWayBack(app, given);
    AddDiff(app, given);

    // The shells' completion, from the table above (for the package; not in --help).
    if (argc == 3 && std::string(argv[1]) == "--completion") {
        if (!cli::WriteCompletion(std::cout, argv[2], app, {{"--statues", kStatueWords}})) {
            std::cerr << "kelvane-sse-cli: --completion takes bash, zsh or fish\n";
            return 2;
        }
        return Flushed(0, 1);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return Flushed(app.exit(help), 1);
    } catch (const CLI::CallForAllHelp& help) {
        return Flushed(app.exit(help), 1);
    } catch (const CLI::CallForVersion& version) {
        return Flushed(app.exit(version), 1);
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());  // anything else, and no file has been touched
    }
    const int status = Run(given);
    return Flushed(status, given.diff->parsed() ? 2 : 1);
}
