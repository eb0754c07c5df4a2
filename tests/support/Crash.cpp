#include "Crash.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>

#include "FaultyFileLayer.h"

namespace kelvane::fixtures {

#ifndef _WIN32
bool SaveAndDieAfterWrite(const std::string& path, const EditorModel& model,
                          const save::Basis& basis, const std::string& journalFolder, int n,
                          const char* cwd, bool replacesOpenNames) {
    const pid_t child = fork();
    if (child == 0) {
        if (cwd && chdir(cwd) != 0) _exit(4);
        FaultyFileLayer files;
        files.replacesOpenNames = replacesOpenNames;
        files.afterWrite = [n](int written) {
            if (written == n) _exit(0);
        };
        (void)save::SaveStateFile(path, model, basis, {files, ".", false, journalFolder});
        _exit(3);  // the save ran to its end: the test asked for too many writes
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

JournalRecord JournalFor(const std::string& path, std::vector<JournalRange> ranges,
                         FileLayer& files) {
    JournalRecord record;
    const Expected<FileStatus> status = files.Identify(path);
    Expected<std::unique_ptr<OpenFile>> file = files.Open(path, OpenMode::Read);
    if (!status || !file) return record;  // no file: a record no open will take
    record = {files.Resolve(path), status->id,       status->size, {{0, status->size}}, 0,
              files.Now(),         std::move(ranges)};
    const Expected<std::uint64_t> fingerprint =
        Fingerprint(**file, record.fingerprinted, record.ranges);
    if (fingerprint)
        record.fingerprint = *fingerprint;
    else
        record.size = 0;
    (void)(*file)->Close();  // opened for reading
    return record;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kelvane::fixtures
