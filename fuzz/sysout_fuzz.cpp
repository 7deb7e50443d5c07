// SPDX-License-Identifier: MIT
// Differential fuzzer: decodes its input into buffered writes, flushes,
// direct writes and the appends of sysout/format.h over several
// SOCK_SEQPACKET sockets (and one descriptor that fails), and checks every
// record the kernel delivered against a small model of the buffering rules,
// with snprintf as the model of the formatting (std::to_chars for floating
// point). Any difference aborts.
// input.h describes the input.
//
// The program replaces buffered_syscall_flush, as a program may, and an
// operation may ask it not to forward to the library's: then the flushes
// inside a write must still deliver every full buffer, and an explicit
// flush writes nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input.h"
#include "sysout.h"
#include "sysout/format.h"

using namespace sysout_fuzz;

namespace {

constexpr size_t kBuf = SYSOUT_BUFFER_SIZE;

struct World {
    int writer[kSockets + 1];  // the last one fails every write (EBADF)
    int reader[kSockets];
    int dev_null;
    std::string source;
};

World &world() {
    static World w = [] {
        World w{};
        for (int i = 0; i < kSockets; ++i) {
            int sv[2];
            socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv);
            int big = 1 << 20;
            setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
            w.writer[i] = sv[0];
            w.reader[i] = sv[1];
        }
        // A pipe's read end: writing to it is EBADF, and unlike a closed
        // number it cannot be reused by a file the fuzzer opens.
        int p[2];
        pipe2(p, O_CLOEXEC);
        w.writer[kSockets] = p[0];
        w.dev_null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        w.source.resize(1 << 16);
        for (size_t i = 0; i < w.source.size(); ++i)
            w.source[i] = static_cast<char>((i * 131 + (i >> 8) * 7) & 0xff);
        return w;
    }();
    return w;
}

std::vector<std::string> drain(int fd) {
    std::vector<std::string> out;
    static std::string buf(1 << 17, '\0');
    for (;;) {
        ssize_t n = recv(fd, &buf[0], buf.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) break;
        out.emplace_back(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

bool forward_flush = true;

[[noreturn]] void mismatch(const char *what, size_t op) {
    fprintf(stderr, "sysout_fuzz: %s differs from the model after operation %zu\n", what, op);
    __builtin_trap();
}

// One append of sysout/format.h, chosen by `which`, of `value` (and, for a
// string, `text`, at most 65 bytes with its zero); returns the call's
// result and puts snprintf's text for the same value, the model, in `model`.
sysout_ssize_t format(int fd, unsigned which, uint64_t value, unsigned modifier, const char *text,
                      std::string &model) {
    char m[66];
    int n = 0;
    sysout_ssize_t result = 0;
    switch (which) {
        case kUnsigned:
            n = snprintf(m, sizeof m, "%" PRIu64, value);
            result = buffered_syscall_write_u64(fd, value);
            break;
        case kSigned:
            n = snprintf(m, sizeof m, "%" PRId64, static_cast<int64_t>(value));
            result = buffered_syscall_write_i64(fd, static_cast<int64_t>(value));
            break;
        case kHex:  // a minimum of 0 to 19 digits: above 16 is taken as 16
            n = snprintf(m, sizeof m, "%0*" PRIx64,
                         static_cast<int>(modifier % 20 > 16 ? 16 : modifier % 20), value);
            result = buffered_syscall_write_hex(fd, value, modifier % 20);
            break;
        case kString:
            // Up to the first zero byte, found without the strlen under test.
            model.assign(text, static_cast<const char *>(memchr(text, 0, sizeof m)));
            return buffered_syscall_write_str(fd, text);
        default:
            model.assign(1, static_cast<char>(value));
            return buffered_syscall_write_char(fd, static_cast<char>(value));
    }
    model.assign(m, static_cast<size_t>(n));
    return result;
}

// A floating-point append of the bits `value`, as a double or, with
// `single`, the float of its low 32 bits; the model is std::to_chars's text.
sysout_ssize_t format_float(int fd, bool single, uint64_t value, std::string &model) {
    char m[64];
    if (single) {
        const auto bits = static_cast<uint32_t>(value);
        float v;
        memcpy(&v, &bits, sizeof v);
        model.assign(m, std::to_chars(m, m + sizeof m, v).ptr);
        return buffered_syscall_write_f32(fd, v);
    }
    double v;
    memcpy(&v, &value, sizeof v);
    model.assign(m, std::to_chars(m, m + sizeof m, v).ptr);
    return buffered_syscall_write_f64(fd, v);
}

}  // namespace

extern "C" void buffered_syscall_flush(int fd) noexcept {
    using flush_fn = void (*)(int);
    static const flush_fn library =
        reinterpret_cast<flush_fn>(dlsym(RTLD_NEXT, "buffered_syscall_flush"));
    if (forward_flush) library(fd);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    World &w = world();
    forward_flush = true;
    buffered_syscall_flush(w.dev_null);  // the model starts empty
    for (int s = 0; s < kSockets; ++s) drain(w.reader[s]);

    std::string pending;  // the model's buffer
    std::vector<std::string> expected[kSockets];
    size_t at = 0;
    auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };

    for (size_t op = 0; at < size; ++op) {
        const unsigned code = next();
        const int target = static_cast<int>((code >> 2) % (kSockets + 1));
        forward_flush = (code & kNoForward) == 0;
        const int fd = w.writer[target];
        size_t n = next() | (next() << 8);
        n %= (code & 3) == kSmallWrite ? kSmallCountLimit : kCountLimit;
        const char *bytes = w.source.data() + (op * 7919) % (w.source.size() - n);
        auto deliver = [&](std::string record) {
            if (target < kSockets) expected[target].push_back(std::move(record));
        };
        auto buffer = [&](const std::string &piece) {
            pending += piece;
            while (pending.size() >= kBuf) {
                deliver(pending.substr(0, kBuf));
                pending.erase(0, kBuf);
            }
        };

        if (code & kFormat) {
            // The value is shifted right by the modifier (mod 64), so that
            // every length is common; the modifier is a hexadecimal minimum
            // too.
            const unsigned which = format_of(code);
            uint64_t value = 0;
            for (int b = 0; b < 8; ++b) value |= static_cast<uint64_t>(next()) << (8 * b);
            const unsigned modifier = next();
            std::string model;
            if (code & kFloat) {
                if (format_float(fd, code & 1, value, model) != static_cast<ssize_t>(model.size()))
                    mismatch("a floating-point function's result", op);
            } else {
                value >>= modifier % 64;
                char text[66];
                const size_t length = n % 65;
                memcpy(text, bytes, length);
                text[length] = 0;  // or earlier, at a zero byte of the source
                if (format(fd, which, which == kChar ? n : value, modifier, text, model) !=
                    static_cast<ssize_t>(model.size()))
                    mismatch("a formatting function's result", op);
            }
            buffer(model);
        } else {
            switch (code & 3) {
                case kWrite:
                case kSmallWrite:
                    // A zero count must not read its buffer: pass null then.
                    if (buffered_syscall_write(fd, n ? bytes : nullptr, n) !=
                        static_cast<ssize_t>(n))
                        mismatch("buffered_syscall_write's result", op);
                    buffer(std::string(bytes, n));
                    break;
                case kFlush:
                    buffered_syscall_flush(fd);
                    if (!forward_flush) break;  // the replacement alone: nothing written
                    if (!pending.empty()) deliver(pending);  // or lost, on the failing descriptor
                    pending.clear();
                    break;
                case kDirect: {
                    const ssize_t want = target < kSockets ? static_cast<ssize_t>(n) : -9;
                    if (syscall_write(fd, bytes, n) != want) mismatch("syscall_write's result", op);
                    deliver(std::string(bytes, n));  // even an empty record
                    break;
                }
            }
        }
        for (int s = 0; s < kSockets; ++s) {
            if (drain(w.reader[s]) != expected[s]) mismatch("the records received", op);
            expected[s].clear();
        }
    }
    // Whatever the model still holds must be exactly what a flush writes.
    forward_flush = true;
    buffered_syscall_flush(w.writer[0]);
    if (!pending.empty()) expected[0].push_back(pending);
    if (drain(w.reader[0]) != expected[0]) mismatch("the final flush", size);
    return 0;
}
