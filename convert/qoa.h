// QOA, 3.2 bits a sample: a standard QOA stream (the 8-byte file header,
// then frames of up to 256 slices a channel, each slice 20 samples in 64
// bits), so that any QOA decoder reads the bytes as they are. The layout is
// described in sound_encoder.h, beside the other codecs'.
#ifndef QUENDREL_CONVERT_QOA_H
#define QUENDREL_CONVERT_QOA_H

#include <stddef.h>
#include <stdint.h>

constexpr size_t QOA_SLICE_SAMPLES = 20;
constexpr size_t QOA_FRAME_SLICES = 256;
constexpr size_t QOA_FRAME_SAMPLES = QOA_SLICE_SAMPLES * QOA_FRAME_SLICES;  // a channel's, 5120
constexpr size_t QOA_FILE_HEADER_BYTES = 8;
// The largest count the file header's 32 bits hold, and the largest rate of
// a frame header's 24.
constexpr size_t QOA_LARGEST_FRAMES = 0xFFFFFFFFu;
constexpr unsigned QOA_LARGEST_RATE = 0xFFFFFFu;

// The scale factor of index s, 0..15 (1 to 2048), and the residual code q,
// 0..7, dequantised at it.
int QoaScaleFactor(int s);
int QoaDequantised(int s, int q);

// Bytes of a stream of frames frames (per channel) of channels channels (1
// or 2): the file header and every frame; 0 for a layout that cannot be
// written (other channels, more frames than the header counts).
size_t QoaDataBytes(int channels, size_t frames);

// Bytes of one frame that holds frames frames (1 .. QOA_FRAME_SAMPLES).
size_t QoaFrameBytes(int channels, size_t frames);

// Encodes frames interleaved samples of channels (1 or 2) channels at rate
// (at most QOA_LARGEST_RATE) into QoaDataBytes(channels, frames) bytes at
// out. Each frame's slices come from a search over the scale factors of
// several slices in a row (a beam of the paths of least squared error, the
// weights' growth ranked against as the common encoder ranks it), so the
// decoded sound lies at least as close to the input as a choice slice by
// slice; the bytes are the same on every run.
void QoaEncode(const int16_t *samples, size_t frames, int channels, unsigned rate, uint8_t *out);

// The encoder searches runs of QOA_RUN_FRAMES frames apart, each from the
// state a search reaches over the QOA_RUN_HISTORY_FRAMES frames before it,
// so a sound too long to hold whole is encoded a piece at a time with the
// same bytes: each piece but the last a multiple of QOA_RUN_FRAMES.
constexpr size_t QOA_RUN_FRAMES = 64 * QOA_FRAME_SAMPLES;
constexpr size_t QOA_RUN_HISTORY_FRAMES = QOA_FRAME_SAMPLES + 4;

// The file header of a sound of frames frames: QOA_FILE_HEADER_BYTES at out.
void QoaPutFileHeader(size_t frames, uint8_t *out);

// Frames first .. first + count - 1 of a sound (samples points at frame
// first; first a multiple of QOA_RUN_FRAMES, and count too unless the piece
// ends the sound), into their bytes at out, which follow the file header and
// the frames before first. history holds the QOA_RUN_HISTORY_FRAMES frames
// before first (not read when first is 0). QoaEncode is the header and one
// piece of the whole sound.
void QoaEncodePiece(const int16_t *samples, size_t first, size_t count, const int16_t *history, int channels,
                    unsigned rate, uint8_t *out);

// The frames whose bytes lie within bytes bytes of a stream of that many
// channels: those of every whole slice row of each frame whose header and
// LMS state are there.
size_t QoaFramesInData(size_t bytes, int channels);

// Decodes frames first .. first + count - 1 of bytes bytes of a stream into
// out, interleaved; returns how many it decoded (bounded by frames and by
// QoaFramesInData), 0 for channels other than 1 or 2. Each QOA frame decodes
// on its own from its LMS state, from its start.
size_t QoaDecode(const uint8_t *data, size_t bytes, int channels, size_t frames, size_t first, size_t count,
                 int16_t *out);

#endif
