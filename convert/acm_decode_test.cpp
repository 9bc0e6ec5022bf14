// The encoded WAV files as Windows' own audio codecs read them: the
// system's mu-law and IMA ADPCM converters (through the audio compression
// manager, as players open them) decode the data of the files the writer
// makes to the samples DecodeEncodedSound gives.
#include <windows.h>
#include <mmreg.h>
#include <msacm.h>

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "encoded_wav_writer.h"
#include "sound_encoder.h"
#include "wav_test_files.h"

namespace {

unsigned LoadU16(const Bytes &bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }
DWORD LoadU32(const Bytes &bytes, size_t at) { return LoadU16(bytes, at) | (DWORD)LoadU16(bytes, at + 2) << 16; }

// The file's fmt chunk as the format the codec is opened with, and its data.
struct WaveParts {
  std::vector<BYTE> Format;
  Bytes Data;
};

WaveParts Parts(const Bytes &file) {
  WaveParts parts;
  for (size_t at = 12; at + 8 <= file.size();) {
    std::string id(file.begin() + at, file.begin() + at + 4);
    DWORD size = LoadU32(file, at + 4);
    if (id == "fmt ") {
      parts.Format.assign(file.begin() + at + 8, file.begin() + at + 8 + size);
      // A 16-byte fmt has no cbSize: the codec reads one of 0.
      if (parts.Format.size() < sizeof(WAVEFORMATEX)) parts.Format.resize(sizeof(WAVEFORMATEX), 0);
    } else if (id == "data") {
      parts.Data.assign(file.begin() + at + 8, file.begin() + at + 8 + size);
    }
    at += 8 + size + (size & 1);
  }
  return parts;
}

// The system's decoding of the data to interleaved 16-bit samples; empty
// with a failure when the system has no codec for the format.
std::vector<int16_t> SystemDecode(const WaveParts &parts) {
  WAVEFORMATEX *source = (WAVEFORMATEX *)parts.Format.data();
  WAVEFORMATEX target = {};
  target.wFormatTag = WAVE_FORMAT_PCM;
  target.nChannels = source->nChannels;
  target.nSamplesPerSec = source->nSamplesPerSec;
  target.wBitsPerSample = 16;
  target.nBlockAlign = (WORD)(2 * target.nChannels);
  target.nAvgBytesPerSec = target.nSamplesPerSec * target.nBlockAlign;
  HACMSTREAM stream = nullptr;
  MMRESULT opened = acmStreamOpen(&stream, nullptr, source, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
  EXPECT_EQ(MMSYSERR_NOERROR, opened) << "no system codec for format " << source->wFormatTag;
  if (opened != MMSYSERR_NOERROR) return {};
  DWORD outputBytes = 0;
  EXPECT_EQ(MMSYSERR_NOERROR, acmStreamSize(stream, (DWORD)parts.Data.size(), &outputBytes, ACM_STREAMSIZEF_SOURCE));
  std::vector<BYTE> input(parts.Data.begin(), parts.Data.end());
  std::vector<BYTE> output(outputBytes + 64);
  ACMSTREAMHEADER header = {};
  header.cbStruct = sizeof header;
  header.pbSrc = input.data();
  header.cbSrcLength = (DWORD)input.size();
  header.pbDst = output.data();
  header.cbDstLength = (DWORD)output.size();
  EXPECT_EQ(MMSYSERR_NOERROR, acmStreamPrepareHeader(stream, &header, 0));
  EXPECT_EQ(MMSYSERR_NOERROR, acmStreamConvert(stream, &header, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END));
  std::vector<int16_t> samples(header.cbDstLengthUsed / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(output[2 * i] | (output[2 * i + 1] << 8));
  acmStreamUnprepareHeader(stream, &header, 0);
  acmStreamClose(stream, 0);
  return samples;
}

TEST(SystemCodecs, DecodeOurMuLawAndImaAdpcmFilesAsWeDo) {
  struct Case {
    const char *what;
    int channels;
    size_t frames;
    EncodeOptions options;
  } cases[] = {
      {"mu-law mono", 1, 3001, {SOUND_CODEC_ULAW, 0, 0, 0, 0, 0}},
      {"mu-law stereo", 2, 2000, {SOUND_CODEC_ULAW, 0, 0, 0, 0, 0}},
      {"IMA ADPCM mono, 256", 1, 5050, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 256, 0}},
      {"IMA ADPCM stereo, 512", 2, 505 * 6, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 512, 0}},
      {"IMA ADPCM stereo, 256, frames ending within the last block", 2, 3000, {SOUND_CODEC_IMA_ADPCM, 0, 0, 0, 256, 0}},
  };
  for (const Case &c : cases) {
    std::vector<int16_t> samples(c.frames * c.channels);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = (int16_t)(14000 * sin(i * 0.011) + 5000 * sin(i * 0.37) + (int)((i * 7919) % 1001) - 500);
    ConvertedSound sound = {samples.data(), c.frames, c.channels, 22050};
    EncodedSound encoded;
    ASSERT_EQ(1, EncodeSound(&sound, &c.options, &encoded, nullptr));
    std::string path = ScratchPath("acm_check.wav");
    ASSERT_EQ(1, WriteEncodedWaveFile(path.c_str(), &encoded));
    WaveParts parts = Parts(ReadFileBytes(path));
    RemoveFile(path);
    std::vector<int16_t> ours(c.frames * c.channels);
    ASSERT_EQ(c.frames, DecodeEncodedSound(&encoded, 0, c.frames, ours.data()));
    std::vector<int16_t> theirs = SystemDecode(parts);
    // The system decodes the whole last block: the frames, then the padding.
    ASSERT_GE(theirs.size(), ours.size()) << c.what;
    EXPECT_EQ(ours, std::vector<int16_t>(theirs.begin(), theirs.begin() + ours.size())) << c.what;
    printf("%s: %zu of %zu samples decoded by the system\n", c.what, theirs.size(), ours.size());
    FreeEncodedSound(&encoded);
  }
}

}  // namespace
