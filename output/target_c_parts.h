// The pieces of the target's C file that a file of several sounds (a bank)
// puts together: one sound's definitions and its declarations, written as
// the target's C file and header write them.
#ifndef QUENDREL_OUTPUT_TARGET_C_PARTS_H
#define QUENDREL_OUTPUT_TARGET_C_PARTS_H

#include <stdint.h>

#include <string>

#include "c_text.h"
#include "target_c_writer.h"

// The includes the target's data needs: <stdint.h>, and <avr/pgmspace.h>
// for avr.
void WriteTargetIncludes(TextSink *out, CTarget target);
// The sound's macros, the extern declarations of its arrays and of its
// descriptor (with C linkage under C++, so that the C file compiled as C++
// defines them for the program's other files), its data's arrays and its
// descriptor NAME_sound, as the C file holds them after its includes.
void WriteTargetSoundDefinitions(TextSink *out, const EncodedSound *sound, const TargetCOptions *options);
// The arrays the sound's data is written in: 1, or on avr the parts
// NAME_0, NAME_1, ... of data larger than an object may be.
size_t TargetPartCount(const EncodedSound *sound, CTarget target);
// The same macros and the extern declarations of the arrays and of the
// descriptor, as the header holds them.
void WriteTargetSoundDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options);
// The descriptor's fields as macros (NAME_BYTES, _FRAMES, _RATE, _CHANNELS,
// _CODEC, _BLOCK, and the loop's when it loops), as bin's header holds them.
void WriteDataMacros(TextSink *out, const EncodedSound *sound, const TargetCOptions *options);
// A sound kept in a bank image at offset: NAME_OFFSET and the data's
// macros, and the descriptor NAME_sound, which reads it through the source
// named (and declares it extern first, with C linkage under C++).
void WriteImageSoundDefinitions(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                                uint32_t offset, const std::string &source);
// The same macros as its header holds them, and the descriptor's extern
// declaration when descriptor is nonzero (a unit defines it).
void WriteImageSoundDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                                 uint32_t offset, int descriptor);
// Nonzero when the sound can be written with these options (as
// WriteTargetCSource checks before it writes).
int IsWritableTargetSound(const EncodedSound *sound, const TargetCOptions *options);

#endif
