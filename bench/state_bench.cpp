// Load and save of a save state, on a file of realistic size and on a 1 GiB sparse file:
// wall time, and the file calls and bytes each needs against the floor of the byte ranges
// that must change.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include <zlib.h>

#include "BenchSupport.h"
#include "BsnesStates.h"
#include "FaultyFileLayer.h"
#include "MesenStates.h"
#include "Snapshots.h"
#include "StateFixtures.h"
#include "fields/SavePlan.h"
#include "formats/StateFormat.h"
#include "save/Save.h"

using namespace kelvane;
using namespace kelvane::fixtures;

namespace {

// The system's files with the flush left out, to tell the flush's share of a save.
class NoFlushFiles final : public ForwardingFileLayer {
    class File final : public ForwardingFile {
      public:
        using ForwardingFile::ForwardingFile;
        IoStatus Flush() override { return IoStatus::Ok(); }
    };

  public:
    Expected<std::unique_ptr<OpenFile>> Open(const std::string& path, OpenMode mode) override {
        Expected<std::unique_ptr<OpenFile>> inner = SystemFiles().Open(path, mode);
        if (!inner) return inner;
        return std::unique_ptr<OpenFile>(std::make_unique<File>(std::move(*inner)));
    }
};

const TempDir& Folder() {
    static const TempDir dir;
    return dir;
}

// 0: a 300 KB state; 1: a 1 GiB sparse file whose first 300 KB hold a state.
std::string StateFile(int kind) {
    const std::string path = (Folder() / (kind == 0 ? "state.zst" : "sparse.zst")).string();
    if (!std::filesystem::exists(path)) {
        WriteFile(path, SeededState(300 * 1024, 5));
        if (kind == 1 && truncate(path.c_str(), 1LL << 30) != 0) std::abort();
    }
    return path;
}

EditorModel EverythingOn() {
    EditorModel model;
    model.texts = {"300", "5", "10", "20", "0", "7", "12", "34", "56", "7"};
    bench::SwitchEverythingOn(model);
    return model;
}

void CountCalls(benchmark::State& state, const FaultyFileLayer& files) {
    state.counters["read_calls"] = files.Count(Call::ReadAt);
    state.counters["write_calls"] = files.Count(Call::WriteAt);
    state.counters["bytes_read"] = static_cast<double>(files.Bytes(Call::ReadAt));
    state.counters["bytes_written"] = static_cast<double>(files.Bytes(Call::WriteAt));
    state.counters["file_calls"] = static_cast<double>(files.calls().size());
}

void BM_Load(benchmark::State& state) {
    const std::string path = StateFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto result = save::LoadStateFile(path);
        if (result.outcome() != save::Outcome::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result);
    }
    FaultyFileLayer counted;
    (void)save::LoadStateFile(path, {counted});  // for its file calls
    CountCalls(state, counted);
    std::uint64_t floor = 0;
    for (const ByteRange& range : FieldRanges()) floor += range.bytes.size();
    state.counters["floor_bytes"] = static_cast<double>(floor);
    state.counters["floor_ranges"] = static_cast<double>(FieldRanges().size());
}

void BM_Save(benchmark::State& state) {
    const std::string path = StateFile(static_cast<int>(state.range(0)));
    const bool flush = state.range(1) != 0;
    const EditorModel model = EverythingOn();
    NoFlushFiles noFlush;
    FileLayer& files = flush ? SystemFiles() : static_cast<FileLayer&>(noFlush);
    // The first save writes the model's values; from then on each save changes the rockets
    // between two values, so that it writes (a save that changes no byte writes nothing).
    auto basis = save::Basis{path, save::LoadStateFile(path).As<save::Values>().fieldBytes};
    basis.fieldBytes = save::SaveStateFile(path, model, basis).As<save::Written>().fieldBytes;
    EditorModel other = model;
    for (auto _ : state) {
        other.texts[0] = other.texts[0] == "300" ? "301" : "300";
        const auto saved = save::SaveStateFile(path, other, basis, {files});
        if (saved.outcome() != save::Outcome::Saved) {
            state.SkipWithError("save failed");
            break;
        }
        basis.fieldBytes = saved.As<save::Written>().fieldBytes;
    }
    FaultyFileLayer counted;
    other.texts[0] = other.texts[0] == "300" ? "301" : "300";
    (void)save::SaveStateFile(path, other, basis, {counted});  // a save that writes
    CountCalls(state, counted);
    const SavePlan plan = PlanSave(model, ".");
    std::uint64_t floor = 0;
    for (const ByteRange& range : plan.ranges) floor += range.bytes.size();
    state.counters["floor_bytes"] = static_cast<double>(floor);
    state.counters["floor_ranges"] = static_cast<double>(plan.ranges.size());
}

// What a save reads besides its ranges, twice: the fingerprint of a 300 KB ZSNES state (its
// first 4 KiB and its work RAM, but for the bytes a save with everything on writes).
void BM_Fingerprint(benchmark::State& state) {
    const std::string path = StateFile(0);
    Expected<std::unique_ptr<OpenFile>> file = SystemFiles().Open(path, OpenMode::Read);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    const std::vector<Extent> over = FingerprintExtents(300 * 1024, kZsnesWorkRam, 300 * 1024);
    std::vector<JournalRange> skip;
    for (const ByteRange& range : Shifted(PlanSave(EverythingOn(), ".").ranges, kZsnesWorkRam))
        skip.push_back({range.offset, range.bytes, range.bytes});
    std::uint64_t read = 0;
    for (const Extent& extent : over) read += extent.length;
    for (const JournalRange& range : skip) read -= range.before.size();
    for (auto _ : state) {
        const Expected<std::uint64_t> fingerprint = Fingerprint(**file, over, skip);
        if (!fingerprint) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(fingerprint);
    }
    state.counters["bytes_read"] = static_cast<double>(read);
}

// A compressed Snes9x snapshot of the usual size: its load and save, against the floor of
// decompressing and compressing the same file with zlib in memory.
const std::string& SnapshotFile() {
    static const std::string path = [] {
        const std::string p = (Folder() / "game.000").string();
        WriteFile(p, MakeSnapshot(SeededBytes(131072, 9)));
        return p;
    }();
    return path;
}

void BM_LoadSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        const auto result = save::LoadStateFile(SnapshotFile());
        if (result.outcome() != save::Outcome::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(SnapshotFile()));
}

void BM_SaveSnapshot(benchmark::State& state) {
    const EditorModel model = EverythingOn();
    auto basis = save::Basis{SnapshotFile(),
                             save::LoadStateFile(SnapshotFile()).As<save::Values>().fieldBytes};
    basis.fieldBytes =
        save::SaveStateFile(SnapshotFile(), model, basis).As<save::Written>().fieldBytes;
    EditorModel other = model;
    for (auto _ : state) {
        other.texts[0] = other.texts[0] == "300" ? "301" : "300";
        const auto saved = save::SaveStateFile(SnapshotFile(), other, basis);
        if (saved.outcome() != save::Outcome::Saved) {
            state.SkipWithError("save failed");
            break;
        }
        basis.fieldBytes = saved.As<save::Written>().fieldBytes;
    }
}

void BM_GzipFloor(benchmark::State& state) {
    const Bytes file = ReadFile(SnapshotFile());
    for (auto _ : state) {
        const Coded plain = Gunzip(file);
        if (!plain) {
            state.SkipWithError("gzip failed");
            break;
        }
        const Coded packed = Gzip(*plain);
        if (!packed) state.SkipWithError("gzip failed");
        benchmark::DoNotOptimize(packed);
    }
    state.counters["plain_bytes"] = static_cast<double>(PlainSnapshot(file).size());
}

// A RetroArch state in RZIP (arg 1: zlib chunks, 2: Zstandard frames) around the RASTATE
// container and a snapshot: its load and save, against the floor of RZIP itself in memory.
const std::string& RetroArchFile(int version) {
    static std::map<int, std::string> paths;
    std::string& path = paths[version];
    if (path.empty()) {
        path = (Folder() / ("game.state" + std::to_string(version))).string();
        WriteFile(path, MakeRetroArchState(MakeSnapshot(SeededBytes(131072, 9), {false}),
                                           {true, true, version}));
    }
    return path;
}

void BM_LoadRetroArch(benchmark::State& state) {
    const std::string& path = RetroArchFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto result = save::LoadStateFile(path);
        if (result.outcome() != save::Outcome::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// Saves with every improvement on into the state at `path`, changing one value between two
// on each round, so that every save changes a byte and is written.
void SaveInTurns(benchmark::State& state, const std::string& path) {
    const EditorModel model = EverythingOn();
    auto basis = save::Basis{path, save::LoadStateFile(path).As<save::Values>().fieldBytes};
    basis.fieldBytes = save::SaveStateFile(path, model, basis).As<save::Written>().fieldBytes;
    EditorModel other = model;
    for (auto _ : state) {
        other.texts[0] = other.texts[0] == "300" ? "301" : "300";
        const auto result = save::SaveStateFile(path, other, basis);
        if (result.outcome() != save::Outcome::Saved) {
            state.SkipWithError("save failed");
            break;
        }
        basis.fieldBytes = result.As<save::Written>().fieldBytes;
    }
}

void BM_SaveRetroArch(benchmark::State& state) {
    SaveInTurns(state, RetroArchFile(static_cast<int>(state.range(0))));
}

void BM_RzipFloor(benchmark::State& state) {
    const int version = static_cast<int>(state.range(0));
    const Bytes file = ReadFile(RetroArchFile(version));
    for (auto _ : state) {
        const Expected<Unrzipped, CodecFailure> plain = Unrzip(file);
        if (!plain) {
            state.SkipWithError("rzip failed");
            break;
        }
        const Coded packed = Rzip(plain->bytes, version, plain->chunkSize);
        if (!packed) state.SkipWithError("rzip failed");
        benchmark::DoNotOptimize(packed);
    }
}

// The two ways a compressed state is written anew, alternating in one run on two copies of
// the same state (arg 0: a Snes9x gzip slot, 1: an RZIP state of version 1): a new file that
// takes the name (where the system renames over an open file), and the state written into
// itself under a journal of the whole file (where it does not). Per save: the time, the bytes
// read and written through the layer (the new file's bytes too; the journal's apart), and the
// flushes and folder syncs.
void BM_RewriteWays(benchmark::State& state) {
    const bool rzip = state.range(0) == 1;
    const Bytes original = rzip ? ReadFile(RetroArchFile(1)) : ReadFile(SnapshotFile());
    struct Way {
        std::string path;
        bool intoItself;
        save::Basis basis;
        double seconds = 0, read = 0, written = 0, journal = 0, flushes = 0;
    };
    Way ways[2] = {{(Folder() / "atomic.state").string(), false, {}},
                   {(Folder() / "into-itself.state").string(), true, {}}};
    EditorModel model = EverythingOn();
    for (Way& way : ways) {
        WriteFile(way.path, original);
        way.basis = {way.path, save::LoadStateFile(way.path).As<save::Values>().fieldBytes};
    }
    std::int64_t rounds = 0;
    for (auto _ : state) {
        model.texts[0] = model.texts[0] == "300" ? "301" : "300";
        for (Way& way : ways) {
            FaultyFileLayer files;
            files.replacesOpenNames = !way.intoItself;
            const auto start = std::chrono::steady_clock::now();
            const auto saved = save::SaveStateFile(way.path, model, way.basis, {files});
            way.seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (saved.outcome() != save::Outcome::Saved) {
                state.SkipWithError("save failed");
                return;
            }
            way.basis.fieldBytes = saved.As<save::Written>().fieldBytes;
            way.read += static_cast<double>(files.Bytes(Call::ReadAt));
            way.written += static_cast<double>(files.Bytes(Call::WriteAt) +
                                               (way.intoItself ? 0 : files.Bytes(Call::Replace)));
            for (const CallRecord& call : files.calls())
                way.journal += call.call == Call::WriteAt && call.own ? call.length : 0;
            // The new file's own flush happens inside WriteReplacement, which the layer does
            // not see; its folder's sync is CommitSync.
            way.flushes += files.CountAll(Call::Flush) + files.CountAll(Call::SyncFolder) +
                           files.CountAll(Call::CommitSync) + (way.intoItself ? 0 : 1);
        }
        ++rounds;
    }
    const double n = static_cast<double>(std::max<std::int64_t>(rounds, 1));
    for (const Way& way : ways) {
        const std::string name = way.intoItself ? "into_itself_" : "atomic_";
        state.counters[name + "ms"] = 1000 * way.seconds / n;
        state.counters[name + "bytes_read"] = way.read / n;
        state.counters[name + "bytes_written"] = way.written / n;
        state.counters[name + "journal_bytes"] = way.journal / n;
        state.counters[name + "flushes"] = way.flushes / n;
    }
    state.counters["file_bytes"] = static_cast<double>(original.size());
}

// The part of a save that runs before any file call: checking every box and planning
// every write.
void BM_PlanSave(benchmark::State& state) {
    const EditorModel model = EverythingOn();
    for (auto _ : state) benchmark::DoNotOptimize(PlanSave(model, "."));
}

// The coded formats of bsnes and Mesen (arg 0: a .bst, 1: a slot of a .bsz, 2: a Mesen 2
// state): load and save, against the floor of their coding in memory.
const std::string& CodedFile(int kind) {
    static std::map<int, std::string> paths;
    std::string& path = paths[kind];
    if (path.empty()) {
        const Bytes ram = SeededBytes(131072, 10);
        const char* names[] = {"Slot 1.bst", "game.bsz", "game_1.mss"};
        path = (Folder() / names[kind]).string();
        WriteFile(path, kind == 0   ? MakeBst(MakeBsnesStream(ram, {Lineage::Bsnes, 8192}))
                        : kind == 1 ? MakeBsz(ram)
                                    : MakeMesenState(ram));
    }
    return path;
}

void BM_LoadCoded(benchmark::State& state) {
    const std::string& path = CodedFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto result = save::LoadStateFile(path);
        if (result.outcome() != save::Outcome::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(result);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_SaveCoded(benchmark::State& state) {
    SaveInTurns(state, CodedFile(static_cast<int>(state.range(0))));
}

// The coding alone, in memory: the stream's run-length decoding and coding again (for the
// archive, that of its slot), or the records' inflating and deflating at Mesen's level.
void BM_CodedFloor(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Bytes file = ReadFile(CodedFile(kind));
    const Bytes bst = kind == 1 ? EntryOf(file, "Quick/Slot 1.bst") : file;
    const MesenParts mesen = kind == 2 ? MesenPartsOf(file) : MesenParts{};
    for (auto _ : state) {
        if (kind == 2) {
            Bytes records(mesen.records.size());
            uLongf size = records.size();
            const std::size_t at = mesen.header.size() + 8;
            if (uncompress(records.data(), &size, file.data() + at, file.size() - at) != Z_OK)
                state.SkipWithError("inflate failed");
            uLongf packed = compressBound(size);
            Bytes out(packed);
            compress2(out.data(), &packed, records.data(), size, 1);
            benchmark::DoNotOptimize(out);
            continue;
        }
        const std::size_t coded = bst[4] | bst[5] << 8 | bst[6] << 16 | bst[7] << 24;
        const Coded plain = Unrle(std::span(bst).subspan(12, coded));
        if (!plain) {
            state.SkipWithError("rle failed");
            break;
        }
        const Coded again = Rle(*plain);
        benchmark::DoNotOptimize(again);
    }
}

}  // namespace

// What the lock adds to every load and save: taking it, and checking that the name still
// leads to the file locked.
void BM_LockAndCheck(benchmark::State& state) {
    const std::string path = StateFile(0);
    Expected<std::unique_ptr<OpenFile>> file = SystemFiles().Open(path, OpenMode::ReadWrite);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        if (!(*file)->Lock()) state.SkipWithError("lock");
        const Expected<FileStatus> named = SystemFiles().Identify(path);
        if (!named) state.SkipWithError("lock");
        benchmark::DoNotOptimize(named);
    }
}

BENCHMARK(BM_LockAndCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->ArgName("sparse_1GiB")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)
    ->ArgNames({"sparse_1GiB", "flush"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRetroArch)->ArgName("rzip")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRetroArch)->ArgName("rzip")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RzipFloor)->ArgName("rzip")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteWays)->ArgName("rzip")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCoded)->ArgName("bst_bsz_mss")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCoded)->ArgName("bst_bsz_mss")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodedFloor)->ArgName("bst_bsz_mss")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
