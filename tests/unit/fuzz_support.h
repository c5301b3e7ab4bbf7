// The random-input harness of the fuzz tests: seeded mutations of small
// valid samples (byte flips, truncation, splices, long runs, deep nesting,
// inserted tokens), the number of inputs per target (JUB_FUZZ_ITERATIONS
// raises it for a long run by hand, JUB_FUZZ_SEED changes the inputs), and
// a watchdog that names the input an engine hangs or dies on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/main.h"
#include "core_test_support.h"
#include "display/input.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define FUZZ_HAVE_DEATH_CALLBACK 1
#endif

// The number of inputs a target runs: ci_default, or JUB_FUZZ_ITERATIONS
// when that is set to a positive number.
inline int fuzz_iterations(int ci_default)
{
    const char *s = std::getenv("JUB_FUZZ_ITERATIONS");
    if (s != nullptr) {
        long n = std::strtol(s, nullptr, 10);
        if (n > 0 && n < 1000000000L)
            return static_cast<int>(n);
    }
    return ci_default;
}

// The seed of a target's inputs: base, plus JUB_FUZZ_SEED when set.
inline uint32_t fuzz_seed(uint32_t base)
{
    const char *s = std::getenv("JUB_FUZZ_SEED");
    return s != nullptr ? base + static_cast<uint32_t>(std::strtoul(s, nullptr, 10)) : base;
}

// The input an engine is working on, printed (escaped) when the process
// dies in a sanitizer report or the watchdog fires.
inline std::string fuzz_current_input;
inline const char *fuzz_current_target = "";

inline void fuzz_print_current(void)
{
    std::fprintf(stderr, "\nfuzz target %s, input of %zu bytes: \"", fuzz_current_target, fuzz_current_input.size());
    for (unsigned char c : fuzz_current_input) {
        if (c == '"' || c == '\\')
            std::fprintf(stderr, "\\%c", c);
        else if (c >= ' ' && c < 0x7f)
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02x\"\"", c);
    }
    std::fprintf(stderr, "\"\n");
}

// A failed assertion aborts without a sanitizer's report: the input is
// printed first there too.
inline void fuzz_on_abort(int sig)
{
    fuzz_print_current();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Aborts with the current input when one input takes longer than the
// limit (a hang); arm() before each input. An engine that may rightly take
// long (a backtracking match) is given on_slow after slow_ms, as a user
// pressing the interrupt key: it must then end within the limit.
class fuzz_watchdog {
public:
    explicit fuzz_watchdog(const char *target, int seconds = 60, void (*on_slow)() = nullptr, int slow_ms = 1000)
        : limit_(seconds), on_slow_(on_slow), slow_ms_(slow_ms)
    {
        fuzz_current_target = target;
#ifdef FUZZ_HAVE_DEATH_CALLBACK
        __sanitizer_set_death_callback(fuzz_print_current);
#endif
        std::signal(SIGABRT, fuzz_on_abort);
        thread_ = std::thread([this] { watch(); });
    }
    ~fuzz_watchdog()
    {
        {
            std::lock_guard<std::mutex> g(mu_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
        std::signal(SIGABRT, SIG_DFL);
#ifdef FUZZ_HAVE_DEATH_CALLBACK
        __sanitizer_set_death_callback(nullptr);
#endif
        fuzz_current_input.clear();
    }
    void arm(const std::string &input)
    {
        std::lock_guard<std::mutex> g(mu_);
        fuzz_current_input = input;
        ++generation_;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> g(mu_);
        while (!done_) {
            uint64_t seen = generation_;
            auto moved = [&] { return done_ || generation_ != seen; };
            if (on_slow_ != nullptr) {
                if (cv_.wait_for(g, std::chrono::milliseconds(slow_ms_), moved))
                    continue;
                on_slow_();
            }
            if (cv_.wait_for(g, std::chrono::seconds(limit_), moved))
                continue;
            std::fprintf(stderr, "\nfuzz: one input ran longer than %d s (a hang)", limit_);
            fuzz_print_current();
            std::abort();
        }
    }
    int limit_;
    void (*on_slow_)();
    int slow_ms_;
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t generation_ = 0;
    bool done_ = false;
    std::thread thread_;
};

// Makes inputs from valid samples: each is a sample changed by one to four
// random edits. tokens are pieces of the input language worth inserting;
// open/close make nesting (an opener repeated, the sample, its closer).
struct fuzz_mutator {
    std::mt19937 rng;
    std::vector<std::string> samples;
    std::vector<std::string> tokens;
    std::string open, close;
    size_t max_size = 1 << 16;

    fuzz_mutator(uint32_t seed, std::vector<std::string> s, std::vector<std::string> t = {}, std::string o = "",
                 std::string c = "")
        : rng(seed), samples(std::move(s)), tokens(std::move(t)), open(std::move(o)), close(std::move(c))
    {
    }

    size_t below(size_t n) { return n == 0 ? 0 : rng() % n; }

    const std::string &any_sample() { return samples[below(samples.size())]; }

    std::string next()
    {
        std::string s = any_sample();
        int edits = 1 + static_cast<int>(below(4));
        for (int e = 0; e < edits; ++e)
            edit(s);
        if (s.size() > max_size)
            s.resize(max_size);
        return s;
    }

    void edit(std::string &s)
    {
        size_t pos = below(s.size() + 1);
        switch (below(11)) {
        case 0:  // a random byte
            if (!s.empty())
                s[below(s.size())] = static_cast<char>(rng() & 0xff);
            break;
        case 1:  // a flipped bit
            if (!s.empty())
                s[below(s.size())] ^= static_cast<char>(1 << below(8));
            break;
        case 2:  // a few bytes gone
            if (pos < s.size())
                s.erase(pos, 1 + below(8));
            break;
        case 3:  // cut short
            s.resize(pos);
            break;
        case 4: {  // a piece of another sample spliced in
            const std::string &o = any_sample();
            size_t from = below(o.size() + 1);
            s.insert(pos, o.substr(from, below(o.size() - from + 1)));
            break;
        }
        case 5: {  // a long run of one byte
            char c = below(2) != 0 && !s.empty() ? s[below(s.size())] : static_cast<char>(rng() & 0xff);
            s.insert(pos, std::string(1 + below(4000), c));
            break;
        }
        case 6: {  // a piece repeated many times
            if (pos >= s.size())
                break;
            std::string piece = s.substr(pos, 1 + below(16));
            std::string run;
            for (size_t n = 1 + below(300); n > 0; --n)
                run += piece;
            s.insert(pos, run);
            break;
        }
        case 7:  // deep nesting
            if (!open.empty()) {
                size_t depth = 1 + below(below(2) != 0 ? 50 : 2000);
                std::string o, c;
                for (size_t n = 0; n < depth; ++n) {
                    o += open;
                    c += close;
                }
                if (below(4) == 0)
                    c.resize(below(c.size() + 1));  // not all closed
                size_t end = pos + o.size() + below(s.size() - pos + 1);
                s.insert(pos, o);
                s.insert(end, c);
            }
            break;
        case 8:  // a few random bytes
            for (size_t n = 1 + below(4); n > 0; --n)
                s.insert(s.begin() + static_cast<long>(below(s.size() + 1)), static_cast<char>(rng() & 0xff));
            break;
        case 9:  // a swap of two bytes, or a duplicated line
            if (s.size() > 1)
                std::swap(s[below(s.size())], s[below(s.size())]);
            break;
        default:  // a token of the language
            if (!tokens.empty())
                s.insert(pos, tokens[below(tokens.size())]);
            break;
        }
    }
};

// A fuzz test's fixture: messages are not written out (thousands of errors
// would bury a sanitizer's report), and no interrupt is left behind.
struct fuzz_quiet_test : ::testing::Test {
    int16_t save_silent = 0;
    void SetUp() override
    {
        core_test_reset();
        interrupt_flag = 0;
        save_silent = main_state.silent_mode;
        main_state.silent_mode = 1;
    }
    void TearDown() override
    {
        main_state.silent_mode = save_silent;
        core_test_reset();
        interrupt_flag = 0;
    }
};
