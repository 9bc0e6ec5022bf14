// Tests only: where the linker put a symbol of a firmware, read from what
// avr-nm or arm-none-eabi-nm printed for its ELF file.
#ifndef QUENDREL_CHIP_TESTING_SYMBOL_ADDRESS_H
#define QUENDREL_CHIP_TESTING_SYMBOL_ADDRESS_H

#include <string>

// The address of the symbol whose name matches the pattern (a regular
// expression) in nm's output; -1 when there is none.
long long SymbolAddress(const std::string &nmOutput, const std::string &pattern);

#endif
