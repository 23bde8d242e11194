// Writes deterministic binary junk to standard output for the hostile-input
// tests: `make-bytes random SIZE SEED` or `make-bytes png SIZE SEED` (random
// bytes behind a PNG signature and header chunk).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-bytes random|png SIZE SEED\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    std::mt19937 rng(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    std::vector<unsigned char> bytes;
    if (kind == "png") {
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                        'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 1, 0};
        bytes.assign(header, header + sizeof header);
    }
    while (bytes.size() < size) bytes.push_back(static_cast<unsigned char>(rng()));
    bytes.resize(size);
#ifdef _WIN32
    // Junk must reach the file unchanged, not with every LF turned into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
