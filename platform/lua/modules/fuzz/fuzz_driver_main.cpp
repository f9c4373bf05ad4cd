// Stands in for libFuzzer where clang is absent: runs the harness over every seed file in the
// given folders, then over deterministic mutations of them until the run budget is spent.
// Usage: fuzzer RUNS SEED_FOLDER...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> ReadSeeds(int count, char** folders) {
  std::vector<std::string> seeds;
  for (int i = 0; i < count; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(folders[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

// One of a few byte-level edits, the kinds that break framing: flips, cuts, repeats, inserts.
void Mutate(std::string& input, std::mt19937& random) {
  auto position = [&](size_t size) { return size == 0 ? 0 : random() % size; };
  switch (random() % 5) {
    case 0:
      if (!input.empty()) input[position(input.size())] ^= static_cast<char>(1u << (random() % 8));
      break;
    case 1:
      input.resize(position(input.size() + 1));
      break;
    case 2:
      if (!input.empty()) input.erase(position(input.size()), 1 + random() % 4);
      break;
    case 3: {
      size_t from = position(input.size());
      input.insert(position(input.size()), input.substr(from, 1 + random() % 16));
      break;
    }
    default:
      input.insert(position(input.size() + 1), 1, static_cast<char>(random() % 256));
      break;
  }
}

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS SEED_FOLDER...\n", argv[0]);
    return 2;
  }
  const long runs = std::strtol(argv[1], nullptr, 10);
  std::vector<std::string> seeds = ReadSeeds(argc - 2, argv + 2);
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds\n");
    return 2;
  }
  for (const std::string& seed : seeds) Run(seed);
  std::mt19937 random(20240601);
  for (long run = static_cast<long>(seeds.size()); run < runs; ++run) {
    std::string input = seeds[random() % seeds.size()];
    for (unsigned edits = 1 + random() % 4; edits > 0; --edits) Mutate(input, random);
    Run(input);
  }
  std::printf("%ld inputs run\n", std::max(runs, static_cast<long>(seeds.size())));
  return 0;
}
