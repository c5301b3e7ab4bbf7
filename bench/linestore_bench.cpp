// Benchmarks of the line store: appending a million lines of 60 bytes,
// reading them in order, replacing and deleting 100,000 random lines, with
// the blocks held in memory and with a swap file; beside the same work on a
// std::vector<std::string>, the in-memory floor.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

// kRandomOps has to stay at or below kLines, because the delete runs draw from a range that
// shrinks by one each time and must not become empty.
constexpr int kLines = 1000000;
constexpr int kRandomOps = 100000;
constexpr int kLineLen = 60;

// The values double as the first benchmark argument: op_names loops from APPEND to DELETE, so the
// four must stay consecutive.
enum Op { APPEND, READ, REPLACE, DELETE };

std::string line_text(int i)
{
    char buf[kLineLen + 1];
    // The zero-padded number makes each line distinct at a constant width: 42 gives "0000042".
    // Seven digits cover every index below kLines.
    snprintf(buf, sizeof buf, "%07d the quick brown fox jumps over the lazy dog 0123456", i);
    return std::string(buf, kLineLen);
}

// uordblks counts bytes in allocated chunks; blocks that glibc maps separately are counted in
// hblkhd instead.
double heap_in_use_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double peak_rss_mb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so a
    // later benchmark can't show less than an earlier one reached.
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// A buffer with a line store, optionally with a swap file in a private
// temporary directory.
struct BenchBuffer {
    buffer_rec buf{};
    std::string dir;

    explicit BenchBuffer(bool swap)
    {
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char tmpl[] = "/tmp/jubbenchXXXXXX";
        dir = mkdtemp(tmpl);
        std::string name = dir + "/bench.txt";
        buf.p_swapfile = swap ? 1 : 0;  // without one the blocks stay in memory
        buf.p_endofline = 1;
        buf.p_fileformat = reinterpret_cast<char_u *>(const_cast<char *>("unix"));
        // Both names are separate malloc copies because the destructor frees each one.
        buf.full_name = reinterpret_cast<char_u *>(strdup(name.c_str()));
        buf.display_name = reinterpret_cast<char_u *>(strdup(name.c_str()));
        // The list holds just this buffer. The insert, replace and delete calls take no buffer
        // argument, so these globals must be set before fill runs, and only one BenchBuffer may
        // live at a time.
        buffer_state.buffer_list_head = buffer_state.buffer_list_tail = current_buffer = &buf;
        ml_create(&buf);
        if (swap)
            ml_start_swap_file(&buf);
    }
    ~BenchBuffer()
    {
        ml_close_buffer(&buf, 1);
        free(buf.full_name);
        free(buf.display_name);
        buffer_state.buffer_list_head = buffer_state.buffer_list_tail = current_buffer = nullptr;
        // rmdir removes only an empty directory, so it comes after the store is closed.
        rmdir(dir.c_str());
    }
    void fill()
    {
        for (int i = 0; i < kLines; i++) {
            std::string t = line_text(i);
            // The 61 bytes are the string's 60 and the NUL that std::string keeps behind them.
            ml_insert_line(i, reinterpret_cast<char_u *>(t.data()), kLineLen + 1, 0);
        }
    }
};

void report(benchmark::State &state, double seconds, int ops, double heap_mb)
{
    // For example, 0.05 seconds over 1,000,000 operations gives 50 ns.
    state.counters["ns_per_op"] = seconds * 1e9 / ops;
    state.counters["heap_MB"] = heap_mb;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_LineStore(benchmark::State &state)
{
    const Op op = static_cast<Op>(state.range(0));
    const bool swap = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken before the buffer exists, so the difference reported later includes the buffer and
        // its store.
        double heap0 = heap_in_use_mb();
        auto *b = new BenchBuffer(swap);
        if (op != APPEND)
            b->fill();
        // The fixed seed gives the same line numbers in every run, with or without swap.
        std::mt19937 rng(7);
        std::string repl(kLineLen, 'r');
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        int ops = 0;
        size_t sum = 0;
        switch (op) {
        case APPEND:
            b->fill();
            ops = kLines;
            break;
        case READ:
            for (linenr_t l = 1; l <= kLines; l++)
                sum += ml_get(&b->buf, l, 0)[0];
            ops = kLines;
            break;
        case REPLACE:
            for (int i = 0; i < kRandomOps; i++)
                ml_set_line(std::uniform_int_distribution<linenr_t>(1, kLines)(rng),
                            reinterpret_cast<char_u *>(repl.data()), 1);
            // This read falls inside the timed span but is not counted in ops.
            ml_get(&b->buf, 1, 0);
            ops = kRandomOps;
            break;
        case DELETE:
            // The upper bound follows the shrinking text: 1,000,000 at first, 900,001 for the last
            // deletion.
            for (int i = 0; i < kRandomOps; i++)
                ml_remove_line(std::uniform_int_distribution<linenr_t>(1, kLines - i)(rng), 0);
            ops = kRandomOps;
            break;
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Keeps the compiler from dropping the reads whose result is otherwise unused.
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        // The heap is measured while b is still alive; after the delete its blocks would be
        // missing.
        report(state, secs, ops, heap_in_use_mb() - heap0);
        delete b;
        state.ResumeTiming();
    }
}

void BM_Vector(benchmark::State &state)
{
    const Op op = static_cast<Op>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        double heap0 = heap_in_use_mb();
        auto *v = new std::vector<std::string>;
        // Nothing is reserved, so a timed append includes the vector's regrowth.
        auto fill = [&] {
            for (int i = 0; i < kLines; i++)
                v->push_back(line_text(i));
        };
        if (op != APPEND)
            fill();
        std::mt19937 rng(7);
        std::string repl(kLineLen, 'r');
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        int ops = 0;
        size_t sum = 0;
        switch (op) {
        case APPEND:
            fill();
            ops = kLines;
            break;
        case READ:
            for (const auto &s : *v)
                sum += static_cast<unsigned char>(s[0]);
            ops = kLines;
            break;
        case REPLACE:
            for (int i = 0; i < kRandomOps; i++)
                (*v)[std::uniform_int_distribution<size_t>(0, kLines - 1)(rng)] = repl;
            ops = kRandomOps;
            break;
        case DELETE:
            // Each erase moves all later strings down one place: removing index 0 of 1,000,000
            // moves 999,999.
            for (int i = 0; i < kRandomOps; i++)
                v->erase(v->begin() + static_cast<long>(std::uniform_int_distribution<size_t>(0, kLines - 1 - i)(rng)));
            ops = kRandomOps;
            break;
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        report(state, secs, ops, heap_in_use_mb() - heap0);
        delete v;
        // The library stops the timer itself when the loop ends, so it must be running again here.
        state.ResumeTiming();
    }
}

void op_names(benchmark::internal::Benchmark *b, bool with_swap)
{
    for (int op = APPEND; op <= DELETE; op++) {
        // The vector has no swap variant but still gets a 0, matching the two argument names. This
        // yields eight line store runs and four vector runs.
        b->Args({op, 0});
        if (with_swap)
            b->Args({op, 1});
    }
}

}  // namespace

// Args: operation (0 append, 1 read, 2 replace, 3 delete), swap file (0/1).
BENCHMARK(BM_LineStore)->Apply([](benchmark::internal::Benchmark *b) { op_names(b, true); })
    ->ArgNames({"op", "swap"})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector)->Apply([](benchmark::internal::Benchmark *b) { op_names(b, false); })
    ->ArgNames({"op", "swap"})->Iterations(1)->Unit(benchmark::kMillisecond);
