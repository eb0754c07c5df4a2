// Load and save on arbitrary file contents and lengths, with arbitrary box texts and a file
// call that fails. After every save the file differs from before only at the bytes the save
// may write, or not at all where the save did not succeed; a save succeeds only on a save
// state whose values were loaded from it; a put-back reported as done really is.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "BsnesStates.h"
#include "ExpectedWrites.h"
#include "FaultyFileLayer.h"
#include "MesenStates.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "save/Save.h"

using namespace kelvane;
using namespace kelvane::fixtures;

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
    const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
    // Most files are ZSNES states; some are anything at all; some are Snes9x snapshots, of
    // whole realistic blocks or of whatever block headers the input makes up; some are states
    // of the bsnes family or of Mesen 2, damaged or cut short.
    const int kind = input.ConsumeIntegralInRange<int>(0, 15);
    Bytes before;
    if (kind == 0) {
        before = SeededBytes(fileSize, seed);
    } else if (kind <= 2) {
        SnapshotShape shape;
        shape.compressed = kind == 2;
        shape.ramSize =
            input.ConsumeBool() ? 131072 : input.ConsumeIntegralInRange<std::size_t>(0, 140000);
        before = MakeSnapshot(SeededBytes(131072, seed), shape);
        if (input.ConsumeBool())
            before.resize(input.ConsumeIntegralInRange<std::size_t>(0, before.size()));
    } else if (kind == 3) {
        const std::string header = "#!s9xsnp:0011\n";
        before.assign(header.begin(), header.end());
        const auto blocks =
            input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 64));
        before.insert(before.end(), blocks.begin(), blocks.end());
    } else if (kind <= 6) {
        // The bsnes family and Mesen 2, with made-up bytes anywhere (the anchor's fields, the
        // coding, the records) and cut anywhere.
        const Bytes ram = SeededBytes(131072, seed);
        if (kind == 6) {
            before = MakeMesenState(ram, {input.ConsumeBool()});
        } else {
            BsnesShape shape;
            shape.lineage = static_cast<Lineage>(input.ConsumeIntegralInRange<int>(0, 3));
            shape.saveRam = input.ConsumeBool() ? 0 : 2048u << input.ConsumeIntegralInRange(0, 4);
            before = MakeBsnesStream(ram, shape);
            if (kind == 5)
                before = MakeBst(before, input.ConsumeIntegralInRange<std::size_t>(0, 99));
        }
        for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i) {
            const auto at = input.ConsumeIntegralInRange<std::size_t>(0, before.size() - 1);
            before[at] = input.ConsumeIntegral<std::uint8_t>();
        }
        if (input.ConsumeBool())
            before.resize(input.ConsumeIntegralInRange<std::size_t>(0, before.size()));
    } else {
        before = SeededState(fileSize, seed);
    }
    const bool snapshot = kind >= 1 && kind <= 6;
    const int loadFault = input.ConsumeIntegralInRange<int>(0, 10);
    const int saveFault = input.ConsumeIntegralInRange<int>(0, 30);
    const bool keepFailing = input.ConsumeBool();
    const bool staleBasis = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const char* separator = input.ConsumeBool() ? "." : ",";
    EditorModel model;
    for (std::size_t c = 0; c < kCheckCount; ++c) model.checks[c] = input.ConsumeBool();
    model.statue = static_cast<StatueChoice>(input.ConsumeIntegralInRange<int>(0, 3));
    for (auto& text : model.texts) text = input.ConsumeRandomLengthString(16);

    const std::string path = (Folder() / "state.zst").string();
    WriteFile(path, before);
    // No journal is left from an earlier input: each input stands alone.
    std::error_code ignored;
    std::filesystem::remove_all(save::Context{}.journalFolder, ignored);
    const bool isState = fileSize >= kStateSignature.size() &&
                         std::equal(kStateSignature.begin(), kStateSignature.end(), before.begin());

    // A load either gives the ten values the file holds, or says why it could not.
    FaultyFileLayer loadFiles(loadFault, keepFailing);
    const auto load = save::LoadStateFile(path, {loadFiles});
    if (snapshot) {
        // A snapshot: whatever the load and the save make of it, a save that did not
        // succeed leaves it as it was.
        std::optional<save::Basis> basis;
        if (load.outcome() == save::Outcome::Loaded)
            basis = save::Basis{path, load.As<save::Values>().fieldBytes};
        FaultyFileLayer saveFiles(saveFault, keepFailing);
        const auto save = save::SaveStateFile(path, model, basis, {saveFiles, separator});
        const bool written =
            save.outcome() == save::Outcome::Saved || save.outcome() == save::Outcome::CloseFailed;
        const bool damaged =
            save.outcome() == save::Outcome::WriteFailed && !save.As<save::NotWritten>().restored;
        if (!written && !damaged) Require(ReadFile(path) == before);
        return 0;
    }
    if (load.outcome() == save::Outcome::Loaded) {
        Require(isState && fileSize >= kMinimumStateSize);
        for (std::size_t i = 0; i < kCountFields; ++i) {
            const unsigned value =
                before[kFieldByteOffsets[2 * i]] + 256u * before[kFieldByteOffsets[2 * i + 1]];
            Require(load.As<save::Values>().texts[i] == std::to_string(value));
        }
    } else {
        Require(!isState || fileSize < kMinimumStateSize || loadFiles.failed());
    }

    std::optional<save::Basis> basis;
    if (load.outcome() == save::Outcome::Loaded) {
        basis = save::Basis{path, load.As<save::Values>().fieldBytes};
        if (staleBasis) basis->fieldBytes[0] ^= 1;
    }
    FaultyFileLayer saveFiles(saveFault, keepFailing);
    const auto save = save::SaveStateFile(path, model, basis, {saveFiles, separator});
    const Bytes after = ReadFile(path);
    Require(after.size() == before.size());
    if (save.outcome() == save::Outcome::Saved) Require(isState && basis && !staleBasis);

    const auto patches = ExpectedPatchBytes(model);
    std::set<std::uint64_t> allowed(kFieldByteOffsets.begin(), kFieldByteOffsets.end());
    for (const auto& [offset, value] : patches) allowed.insert(offset);

    const bool written =
        save.outcome() == save::Outcome::Saved || save.outcome() == save::Outcome::CloseFailed;
    const bool damaged =
        save.outcome() == save::Outcome::WriteFailed && !save.As<save::NotWritten>().restored;
    if (save.outcome() == save::Outcome::WriteFailed && save.As<save::NotWritten>().restored)
        Require(after == before);
    for (std::uint64_t offset : ChangedOffsets(before, after)) {
        Require((written || damaged) && allowed.count(offset));
    }
    if (written) {
        for (const auto& [offset, value] : patches) Require(after[offset] == value);
    }
    return 0;
}
