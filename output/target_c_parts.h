// The pieces of the target's C file that a file of several sounds (a bank)
// puts together: one sound's definitions and its declarations, written as
// the target's C file and header write them.
#ifndef QUENDREL_OUTPUT_TARGET_C_PARTS_H
#define QUENDREL_OUTPUT_TARGET_C_PARTS_H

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
// Nonzero when the sound can be written with these options (as
// WriteTargetCSource checks before it writes).
int IsWritableTargetSound(const EncodedSound *sound, const TargetCOptions *options);

#endif
