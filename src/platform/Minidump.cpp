#include "platform/Minidump.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {
namespace {

// Stream types and constants of the format.
constexpr std::uint32_t kSignature = 0x504d444d; // "MDMP"
constexpr std::uint32_t kVersion = 0xa793;
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMiscInfoStream = 15;
constexpr std::uint32_t kLinuxMapsStream = 0x47670009;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kCvElfBuildId = 0x4270454c; // "BpEL"
constexpr std::size_t kContextSize = 1232;          // the AMD64 CONTEXT record
constexpr std::size_t kModuleSize = 108;

constexpr std::size_t kMapsCapacity = 4 * 1024 * 1024;
constexpr int kMaxMappings = 16384;
constexpr int kMaxModules = 2048;

// Everything large lives here, not on the (alternate) stack. One dump is written
// at a time (the crash handler sees to that).
struct Mapping {
    std::uintptr_t start, end, offset;
    bool readable;
    const char* path; // into g_maps, not terminated
    std::size_t pathLen;
};
struct Module {
    std::uintptr_t base, end;
    const char* path;
    std::size_t pathLen;
};
char g_maps[kMapsCapacity];
std::size_t g_mapsLen;
Mapping g_mappings[kMaxMappings];
int g_mappingCount;
Module g_modules[kMaxModules];
int g_moduleCount;
std::uint8_t g_context[kContextSize];
char16_t g_name[4096];
std::uint8_t g_scratch[4096];

// Little-endian stores into a byte buffer.
void Put16(std::uint8_t* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
void Put64(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, 8);
}

// Reads this process's memory without faulting on an unmapped address.
bool SafeRead(std::uintptr_t addr, void* out, std::size_t len) {
    iovec local{out, len};
    iovec remote{reinterpret_cast<void*>(addr), len};
    return ::syscall(SYS_process_vm_readv, ::getpid(), &local, 1, &remote, 1, 0) == static_cast<long>(len);
}

class Out {
public:
    explicit Out(int fd) : m_fd(fd) {}
    std::uint32_t Pos() const { return static_cast<std::uint32_t>(m_pos); }
    bool Ok() const { return m_ok; }
    void Align() {
        static const std::uint8_t zeros[8] = {};
        if (m_pos % 8) Bytes(zeros, 8 - m_pos % 8);
    }
    // Appends bytes; returns where they start.
    std::uint32_t Bytes(const void* data, std::size_t len) { return At(m_pos, data, len, true); }
    void WriteAt(std::size_t pos, const void* data, std::size_t len) { At(pos, data, len, false); }

private:
    std::uint32_t At(std::size_t pos, const void* data, std::size_t len, bool append) {
        const std::uint32_t start = static_cast<std::uint32_t>(pos);
        const char* p = static_cast<const char*>(data);
        std::size_t done = 0;
        while (m_ok && done < len) {
            ssize_t n = ::pwrite(m_fd, p + done, len - done, static_cast<off_t>(pos + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                m_ok = false;
            else
                done += static_cast<std::size_t>(n);
        }
        if (append) m_pos += len;
        return start;
    }
    int m_fd;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

std::uintptr_t Hex(const char*& p, const char* end) {
    std::uintptr_t v = 0;
    for (; p < end; ++p) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) break;
        v = v * 16 + static_cast<std::uintptr_t>(d);
    }
    return v;
}

void ReadMaps() {
    g_mapsLen = 0;
    g_mappingCount = 0;
    int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    while (g_mapsLen < kMapsCapacity) {
        ssize_t n = ::read(fd, g_maps + g_mapsLen, kMapsCapacity - g_mapsLen);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        g_mapsLen += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Keep whole lines only.
    while (g_mapsLen > 0 && g_maps[g_mapsLen - 1] != '\n')
        --g_mapsLen;
    // "start-end perms offset dev inode   path"
    const char* p = g_maps;
    const char* end = g_maps + g_mapsLen;
    while (p < end && g_mappingCount < kMaxMappings) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        Mapping m{};
        m.start = Hex(p, eol);
        ++p;
        m.end = Hex(p, eol);
        ++p;
        m.readable = p < eol && *p == 'r';
        p += 5;
        m.offset = Hex(p, eol);
        for (int field = 0; field < 2 && p < eol; ++field) { // dev, inode
            while (p < eol && *p == ' ')
                ++p;
            while (p < eol && *p != ' ')
                ++p;
        }
        while (p < eol && *p == ' ')
            ++p;
        m.path = p;
        m.pathLen = static_cast<std::size_t>(eol - p);
        g_mappings[g_mappingCount++] = m;
        p = eol + 1;
    }
}

const Mapping* MappingAt(std::uintptr_t addr) {
    for (int i = 0; i < g_mappingCount; ++i)
        if (addr >= g_mappings[i].start && addr < g_mappings[i].end) return &g_mappings[i];
    return nullptr;
}

bool SamePath(const Mapping& m, const Module& mod) {
    return m.pathLen == mod.pathLen && std::memcmp(m.path, mod.path, m.pathLen) == 0;
}

// ELF files mapped from their start, each with the mappings of that file that follow.
void FindModules() {
    g_moduleCount = 0;
    for (int i = 0; i < g_mappingCount; ++i) {
        const Mapping& m = g_mappings[i];
        if (m.pathLen == 0 || m.path[0] != '/') continue;
        if (g_moduleCount > 0 && SamePath(m, g_modules[g_moduleCount - 1]) && m.offset != 0) {
            g_modules[g_moduleCount - 1].end = m.end;
            continue;
        }
        char magic[4];
        if (m.offset != 0 || !m.readable || g_moduleCount == kMaxModules || !SafeRead(m.start, magic, 4) ||
            std::memcmp(magic, ELFMAG, SELFMAG) != 0)
            continue;
        g_modules[g_moduleCount++] = Module{m.start, m.end, m.path, m.pathLen};
    }
}

// The GNU build id of the ELF image mapped at base; its length, 0 without one.
std::size_t BuildId(std::uintptr_t base, std::uint8_t* out, std::size_t cap) {
    Elf64_Ehdr eh;
    if (!SafeRead(base, &eh, sizeof eh) || eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum > 64) return 0;
    Elf64_Phdr ph[64];
    if (!SafeRead(base + eh.e_phoff, ph, eh.e_phnum * sizeof(Elf64_Phdr))) return 0;
    std::uintptr_t bias = base;
    for (int i = 0; i < eh.e_phnum; ++i)
        if (ph[i].p_type == PT_LOAD) {
            bias = base - (ph[i].p_vaddr & ~static_cast<std::uintptr_t>(0xfff));
            break;
        }
    for (int i = 0; i < eh.e_phnum; ++i) {
        if (ph[i].p_type != PT_NOTE) continue;
        std::size_t size = ph[i].p_memsz < sizeof g_scratch ? ph[i].p_memsz : sizeof g_scratch;
        if (!SafeRead(bias + ph[i].p_vaddr, g_scratch, size)) continue;
        std::size_t at = 0;
        while (at + sizeof(Elf64_Nhdr) <= size) {
            Elf64_Nhdr nh;
            std::memcpy(&nh, g_scratch + at, sizeof nh);
            std::size_t name = at + sizeof nh;
            std::size_t desc = name + ((nh.n_namesz + 3) & ~3u);
            std::size_t next = desc + ((nh.n_descsz + 3) & ~3u);
            if (next > size) break;
            if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 &&
                std::memcmp(g_scratch + name, "GNU", 4) == 0 && nh.n_descsz <= cap) {
                std::memcpy(out, g_scratch + desc, nh.n_descsz);
                return nh.n_descsz;
            }
            at = next;
        }
    }
    return 0;
}

// A MINIDUMP_STRING (UTF-16 with its byte length, then a terminating zero) of
// UTF-8 text.
std::uint32_t WriteString(Out& out, const char* s, std::size_t len) {
    std::size_t n = 0;
    const std::size_t cap = sizeof g_name / sizeof g_name[0] - 2;
    for (std::size_t i = 0; i < len && n < cap;) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (c >= 0x80 && c < 0xc0) extra = 0, cp = 0xfffd;
        if (extra) cp = c & (0x3f >> extra);
        ++i;
        for (int k = 0; k < extra && i < len; ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            g_name[n++] = static_cast<char16_t>(0xd800 + (cp >> 10));
            g_name[n++] = static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
        } else {
            g_name[n++] = static_cast<char16_t>(cp);
        }
    }
    g_name[n] = 0;
    out.Align();
    std::uint8_t head[4];
    Put32(head, static_cast<std::uint32_t>(n * 2));
    std::uint32_t at = out.Bytes(head, 4);
    out.Bytes(g_name, (n + 1) * 2);
    return at;
}

// The AMD64 CONTEXT record of the thread's registers.
void FillContext(const void* machine) {
    std::memset(g_context, 0, sizeof g_context);
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(machine);
    const greg_t* g = uc->uc_mcontext.gregs;
    Put32(g_context + 48, 0x0010000b); // AMD64: control, integer, floating point
    const std::uint64_t csgsfs = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    Put16(g_context + 56, static_cast<std::uint16_t>(csgsfs));       // cs
    Put16(g_context + 64, static_cast<std::uint16_t>(csgsfs >> 16)); // gs
    Put16(g_context + 62, static_cast<std::uint16_t>(csgsfs >> 32)); // fs
    Put16(g_context + 66, static_cast<std::uint16_t>(csgsfs >> 48)); // ss
    Put32(g_context + 68, static_cast<std::uint32_t>(g[REG_EFL]));
    const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                         REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i)
        Put64(g_context + 120 + 8 * i, static_cast<std::uint64_t>(g[order[i]]));
    Put64(g_context + 248, static_cast<std::uint64_t>(g[REG_RIP]));
    if (uc->uc_mcontext.fpregs) {
        std::memcpy(g_context + 256, uc->uc_mcontext.fpregs, 512); // the FXSAVE area
        Put32(g_context + 52, uc->uc_mcontext.fpregs->mxcsr);
    }
#else
    (void)machine;
#endif
}

std::uintptr_t StackPointer(const void* machine) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(machine)->uc_mcontext.gregs[REG_RSP]);
#else
    (void)machine;
    return 0;
#endif
}

std::uintptr_t InstructionPointer(const void* machine) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(machine)->uc_mcontext.gregs[REG_RIP]);
#else
    (void)machine;
    return 0;
#endif
}

struct Range {
    std::uintptr_t start = 0, end = 0;
};

// The stack from just below the stack pointer (the red zone) upward, within its
// mapping. A pointer in no mapping (an overflow into the guard page) takes the
// mapping just above it.
Range StackRange(std::uintptr_t sp, std::size_t cap) {
    const Mapping* m = MappingAt(sp);
    if (!m) {
        for (int i = 0; i < g_mappingCount; ++i)
            if (g_mappings[i].start > sp && g_mappings[i].start - sp < 65536) {
                m = &g_mappings[i];
                sp = m->start;
                break;
            }
    }
    if (!m || !m->readable) return {};
    Range r;
    r.start = sp >= m->start + 128 ? sp - 128 : m->start;
    r.end = r.start + cap < m->end ? r.start + cap : m->end;
    return r;
}

// Memory goes through a bounce buffer, so an address that went away since the
// map was read gives zeros instead of a fault.
std::uint32_t WriteMemory(Out& out, Range r) {
    out.Align();
    std::uint32_t at = out.Pos();
    for (std::uintptr_t p = r.start; p < r.end;) {
        std::size_t n = r.end - p < sizeof g_scratch ? r.end - p : sizeof g_scratch;
        if (!SafeRead(p, g_scratch, n)) std::memset(g_scratch, 0, n);
        out.Bytes(g_scratch, n);
        p += n;
    }
    return at;
}

void Location(std::uint8_t* p, std::uint32_t size, std::uint32_t rva) {
    Put32(p, size);
    Put32(p + 4, rva);
}

std::uint32_t ReleaseNumber(const char*& p) {
    std::uint32_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
    if (*p == '.') ++p;
    return v;
}

struct Stream {
    std::uint32_t type, size, rva;
};

bool Write(int fd, const CrashContext& ctx, MinidumpDetail detail) {
    if (fd < 0 || !ctx.machine) return false;
    if (::ftruncate(fd, 0) != 0) return false;
    Out out(fd);
    Stream streams[8];
    int count = 0;
    const bool modules = detail != MinidumpDetail::Minimal;
    const std::size_t stackCap = detail == MinidumpDetail::Full      ? 256 * 1024
                                 : detail == MinidumpDetail::Reduced ? 32 * 1024
                                                                     : 4096;
    ReadMaps();
    if (modules) FindModules();

    // Header and directory come last, at the start of the file.
    const std::uint32_t headerSize = 32, directorySize = 8 * 12;
    std::uint8_t zeros[headerSize + directorySize] = {};
    out.Bytes(zeros, sizeof zeros);

    // System information.
    {
        utsname un{};
        ::uname(&un);
        char csd[4 * sizeof un.release];
        std::size_t n = 0;
        const char* parts[] = {un.sysname, " ", un.release, " ", un.version, " ", un.machine};
        for (const char* part : parts)
            for (const char* c = part; *c && n + 1 < sizeof csd; ++c)
                csd[n++] = *c;
        std::uint32_t csdRva = WriteString(out, csd, n);
        std::uint8_t si[56] = {};
        Put16(si, 9); // AMD64
#if defined(__x86_64__)
        unsigned a = 0, b = 0, c = 0, d = 0;
        __get_cpuid(0, &a, &b, &c, &d);
        Put32(si + 32, b);
        Put32(si + 36, d);
        Put32(si + 40, c);
        __get_cpuid(1, &a, &b, &c, &d);
        Put16(si + 2, static_cast<std::uint16_t>((a >> 8) & 0xf));                      // family
        Put16(si + 4, static_cast<std::uint16_t>((((a >> 4) & 0xf) << 8) | (a & 0xf))); // model, stepping
        Put32(si + 44, a);
        Put32(si + 48, d);
#endif
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        long got = ::syscall(SYS_sched_getaffinity, 0, sizeof cpus, &cpus);
        si[6] = static_cast<std::uint8_t>(got > 0 ? CPU_COUNT(&cpus) : 1);
        const char* rel = un.release;
        Put32(si + 8, ReleaseNumber(rel));
        Put32(si + 12, ReleaseNumber(rel));
        Put32(si + 16, ReleaseNumber(rel));
        Put32(si + 20, kPlatformLinux);
        Put32(si + 24, csdRva);
        out.Align();
        streams[count++] = {kSystemInfoStream, sizeof si, out.Bytes(si, sizeof si)};
    }
    // The process id.
    {
        std::uint8_t misc[24] = {};
        Put32(misc, sizeof misc);
        Put32(misc + 4, 1); // the process id is valid
        Put32(misc + 8, static_cast<std::uint32_t>(::getpid()));
        streams[count++] = {kMiscInfoStream, sizeof misc, out.Bytes(misc, sizeof misc)};
    }
    // The crashing thread's registers and the memory worth having.
    FillContext(ctx.machine);
    out.Align();
    const std::uint32_t contextRva = out.Bytes(g_context, sizeof g_context);
    Range ranges[2];
    std::uint32_t rangeRva[2] = {};
    int rangeCount = 0;
    ranges[rangeCount] = StackRange(StackPointer(ctx.machine), stackCap);
    if (ranges[rangeCount].end > ranges[rangeCount].start) ++rangeCount;
    if (detail == MinidumpDetail::Full) {
        const std::uintptr_t ip = InstructionPointer(ctx.machine);
        const Mapping* m = MappingAt(ip);
        if (m && m->readable) {
            Range code{ip - 128 >= m->start ? ip - 128 : m->start, ip + 128 <= m->end ? ip + 128 : m->end};
            if (code.end <= ranges[0].start || code.start >= ranges[0].end) ranges[rangeCount++] = code;
        }
    }
    for (int i = 0; i < rangeCount; ++i)
        rangeRva[i] = WriteMemory(out, ranges[i]);
    {
        std::uint8_t list[4 + 48] = {};
        Put32(list, 1);
        std::uint8_t* t = list + 4;
        Put32(t, static_cast<std::uint32_t>(ctx.threadId));
        if (rangeCount > 0) {
            Put64(t + 24, ranges[0].start);
            Location(t + 32, static_cast<std::uint32_t>(ranges[0].end - ranges[0].start), rangeRva[0]);
        }
        Location(t + 40, sizeof g_context, contextRva);
        out.Align();
        streams[count++] = {kThreadListStream, sizeof list, out.Bytes(list, sizeof list)};
    }
    {
        std::uint8_t list[4 + 2 * 16] = {};
        Put32(list, static_cast<std::uint32_t>(rangeCount));
        for (int i = 0; i < rangeCount; ++i) {
            Put64(list + 4 + 16 * i, ranges[i].start);
            Location(list + 12 + 16 * i, static_cast<std::uint32_t>(ranges[i].end - ranges[i].start),
                     rangeRva[i]);
        }
        out.Align();
        const std::uint32_t size = 4 + 16 * static_cast<std::uint32_t>(rangeCount);
        streams[count++] = {kMemoryListStream, size, out.Bytes(list, size)};
    }
    // The exception: the signal, how it came about and the faulting address.
    {
        std::uint8_t ex[168] = {};
        Put32(ex, static_cast<std::uint32_t>(ctx.threadId));
        Put32(ex + 8, static_cast<std::uint32_t>(ctx.signal));
        Put32(ex + 12, static_cast<std::uint32_t>(ctx.code));
        Put64(ex + 24, ctx.address);
        Location(ex + 160, sizeof g_context, contextRva);
        out.Align();
        streams[count++] = {kExceptionStream, sizeof ex, out.Bytes(ex, sizeof ex)};
    }
    // The modules: names and build ids first, then the list that points at them.
    if (modules) {
        static std::uint32_t nameRva[kMaxModules], cvRva[kMaxModules], cvSize[kMaxModules];
        for (int i = 0; i < g_moduleCount; ++i) {
            nameRva[i] = WriteString(out, g_modules[i].path, g_modules[i].pathLen);
            std::uint8_t cv[4 + 64];
            Put32(cv, kCvElfBuildId);
            std::size_t idLen = BuildId(g_modules[i].base, cv + 4, 64);
            cvSize[i] = idLen ? static_cast<std::uint32_t>(4 + idLen) : 0;
            out.Align();
            cvRva[i] = idLen ? out.Bytes(cv, cvSize[i]) : 0;
        }
        out.Align();
        std::uint8_t head[4];
        Put32(head, static_cast<std::uint32_t>(g_moduleCount));
        const std::uint32_t listRva = out.Bytes(head, 4);
        for (int i = 0; i < g_moduleCount; ++i) {
            std::uint8_t mod[kModuleSize] = {};
            Put64(mod, g_modules[i].base);
            Put32(mod + 8, static_cast<std::uint32_t>(g_modules[i].end - g_modules[i].base));
            Put32(mod + 20, nameRva[i]);
            Put32(mod + 24, 0xfeef04bd); // VS_FIXEDFILEINFO signature
            Location(mod + 76, cvSize[i], cvRva[i]);
            out.Bytes(mod, sizeof mod);
        }
        streams[count++] = {kModuleListStream, 4 + static_cast<std::uint32_t>(g_moduleCount * kModuleSize),
                            listRva};
    }
    if (detail == MinidumpDetail::Full && g_mapsLen > 0)
        streams[count++] = {kLinuxMapsStream, static_cast<std::uint32_t>(g_mapsLen),
                            out.Bytes(g_maps, g_mapsLen)};

    std::uint8_t head[headerSize + directorySize] = {};
    Put32(head, kSignature);
    Put32(head + 4, kVersion);
    Put32(head + 8, static_cast<std::uint32_t>(count));
    Put32(head + 12, headerSize);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Put32(head + 20, static_cast<std::uint32_t>(now.tv_sec));
    for (int i = 0; i < count; ++i) {
        Put32(head + headerSize + 12 * i, streams[i].type);
        Location(head + headerSize + 12 * i + 4, streams[i].size, streams[i].rva);
    }
    out.WriteAt(0, head, sizeof head);
    return out.Ok();
}

} // namespace

bool WriteMinidump(int fd, const CrashContext& context, MinidumpDetail detail) {
    return Write(fd, context, detail);
}

bool WriteMinidumpOfCaller(int fd, MinidumpDetail detail) {
    static ucontext_t uc;
    if (::getcontext(&uc) != 0) return false;
    CrashContext ctx;
    ctx.signal = SIGTRAP;
    ctx.threadId = static_cast<int>(::syscall(SYS_gettid));
    ctx.machine = &uc;
    return Write(fd, ctx, detail);
}

int CreateDumpFile(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void CloseDumpFile(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace platform
