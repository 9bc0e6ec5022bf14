// Tests and the benchmark only: QOA by the common method, written from the
// format's description apart from the program's encoder and decoder (it
// shares only the tables), as the side the program's encoder is measured
// against and its streams are read back with.
#ifndef QUENDREL_CONVERT_TESTING_QOA_REFERENCE_H
#define QUENDREL_CONVERT_TESTING_QOA_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The common encoder: each slice's scale factor chosen on its own, the one
// of least squared error (with its penalty for large weights), the residual
// divided by the factor, rounded away from zero and quantised through the
// format's table. The stream's bytes, QoaDataBytes(channels, frames) of them.
std::vector<uint8_t> QoaReferenceEncode(const int16_t *samples, size_t frames, int channels, unsigned rate);

// A QOA stream read as any decoder reads it: from its own headers alone.
struct QoaReadStream {
  std::string Error;             // empty when the stream follows the format's rules
  size_t Frames = 0;             // samples per channel, from the file header
  int Channels = 0;              // of the first frame
  unsigned Rate = 0;             // of the first frame
  std::vector<int16_t> Samples;  // Frames x Channels, interleaved
};
QoaReadStream QoaReferenceDecode(const std::vector<uint8_t> &stream);

#endif
