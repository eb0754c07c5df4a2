// Load and save on arbitrary file contents and lengths, with arbitrary box texts and a file
// call that fails. After every save the file differs from before only at the bytes the save
// may write, or not at all where the save did not succeed; "Saved" is shown only on success.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <set>

#include "ExpectedWrites.h"
#include "FaultyFileLayer.h"
#include "Process.h"
#include "StateFixtures.h"

using namespace kelvane;
using namespace kelvane::testing;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

const TempDir& Folder() {
    static const TempDir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto fileSize = input.ConsumeIntegralInRange<std::size_t>(0, 60000);
    const Bytes before = SeededBytes(fileSize, input.ConsumeIntegral<std::uint32_t>());
    const int loadFault = input.ConsumeIntegralInRange<int>(0, 10);
    const int saveFault = input.ConsumeIntegralInRange<int>(0, 30);
    const bool keepFailing = input.ConsumeBool();
    const char* separator = input.ConsumeBool() ? "." : ",";
    EditorModel model;
    for (std::size_t c = 0; c < kCheckCount; ++c) model.checks[c] = input.ConsumeBool();
    model.statue = static_cast<StatueChoice>(input.ConsumeIntegralInRange<int>(0, 3));
    for (auto& text : model.texts) text = input.ConsumeRandomLengthString(16);

    const std::string path = (Folder() / "state.zst").string();
    WriteFile(path, before);

    // A load either fills all ten texts from the file or leaves them all as they were.
    RecordingUi ui;
    EditorModel loaded = model;
    FaultyFileLayer loadFiles(loadFault, keepFailing);
    const auto load = Process::LoadStateFile(path, loaded, {ui, loadFiles});
    if (load.outcome == Process::Outcome::Loaded) {
        Require(fileSize >= kMinimumStateSize);
        for (std::size_t i = 0; i < 6; ++i) {
            const unsigned value =
                before[kFieldByteOffsets[2 * i]] + 256u * before[kFieldByteOffsets[2 * i + 1]];
            Require(loaded.texts[i] == std::to_string(value));
        }
    } else {
        Require(loaded.texts == model.texts);
        Require(ui.messages.size() == 1);
    }
    Require(!ui.messageWhileBusy && !ui.busy);

    RecordingUi saveUi;
    FaultyFileLayer saveFiles(saveFault, keepFailing);
    const auto save = Process::SaveStateFile(path, model, {saveUi, saveFiles, separator});
    const Bytes after = ReadFile(path);
    Require(after.size() == before.size());
    Require(saveUi.messages.size() == 1);
    Require((saveUi.messages[0].title == "Saved") == (save.outcome == Process::Outcome::Saved));
    Require(!saveUi.messageWhileBusy && !saveUi.busy);

    const auto patches = ExpectedPatchBytes(model);
    std::set<std::uint64_t> allowed(kFieldByteOffsets.begin(), kFieldByteOffsets.end());
    for (const auto& [offset, value] : patches) allowed.insert(offset);

    const bool written =
        save.outcome == Process::Outcome::Saved || save.outcome == Process::Outcome::CloseFailed;
    const bool damaged = save.outcome == Process::Outcome::WriteFailed && !save.restored;
    for (std::uint64_t offset : ChangedOffsets(before, after)) {
        Require((written || damaged) && allowed.count(offset));
    }
    if (written) {
        for (const auto& [offset, value] : patches) Require(after[offset] == value);
    }
    return 0;
}
