#include "installer/program_extent.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace norvile::install {
namespace {

template <typename T>
T At(std::string_view bytes, uint64_t offset) {
  T value{};
  if (offset <= bytes.size() && sizeof(T) <= bytes.size() - offset)
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The end of the last byte that the headers give a place in the file.
template <typename Ehdr, typename Phdr, typename Shdr>
uint64_t Extent(std::string_view bytes) {
  const auto eh = At<Ehdr>(bytes, 0);
  uint64_t end = std::max<uint64_t>(sizeof(Ehdr), eh.e_phoff + uint64_t{eh.e_phnum} * eh.e_phentsize);
  if (eh.e_shoff != 0) end = std::max<uint64_t>(end, eh.e_shoff + uint64_t{eh.e_shnum} * eh.e_shentsize);
  for (unsigned i = 0; i < eh.e_phnum && eh.e_phentsize >= sizeof(Phdr); ++i) {
    const auto ph = At<Phdr>(bytes, eh.e_phoff + uint64_t{i} * eh.e_phentsize);
    end = std::max<uint64_t>(end, ph.p_offset + ph.p_filesz);
  }
  for (unsigned i = 0; i < eh.e_shnum && eh.e_shentsize >= sizeof(Shdr); ++i) {
    const auto sh = At<Shdr>(bytes, eh.e_shoff + uint64_t{i} * eh.e_shentsize);
    // A SHT_NOBITS section, such as .bss, has a size but takes no room in the file.
    if (sh.sh_type != SHT_NOBITS) end = std::max<uint64_t>(end, sh.sh_offset + sh.sh_size);
  }
  return end;
}

}  // namespace

bool IsWhole(std::string_view program, std::string& error) {
  if (program.size() < EI_NIDENT || program.compare(0, SELFMAG, ELFMAG) != 0) return true;
  // Only a program of this machine's byte order is read.
  const uint16_t one = 1;
  const bool little = *reinterpret_cast<const uint8_t*>(&one) == 1;
  if (program[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB)) return true;
  uint64_t end = 0;
  if (program[EI_CLASS] == ELFCLASS64) {
    end = Extent<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(program);
  } else if (program[EI_CLASS] == ELFCLASS32) {
    end = Extent<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(program);
  } else {
    return true;
  }
  if (end <= program.size()) return true;
  error = "it is cut short: it holds " + std::to_string(program.size()) + " bytes of the " + std::to_string(end) +
          " its headers give";
  return false;
}

}  // namespace norvile::install
