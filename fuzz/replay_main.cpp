// Plays every file of the given folders (or the given files) through a fuzz
// target, as libFuzzer would give them, so the seed corpus runs as a test in
// any build. Ends 0 when every input was taken without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Play(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    int played = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given = argv[i];
        if (!std::filesystem::exists(given)) continue;  // a folder of generated seeds, if any
        if (!std::filesystem::is_directory(given)) {
            Play(given);
            ++played;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(given))
            if (entry.is_regular_file()) {
                Play(entry.path());
                ++played;
            }
    }
    std::printf("%d inputs played\n", played);
    return played > 0 ? 0 : 1;
}
