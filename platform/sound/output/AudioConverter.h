// The audio converter: pulls packets of one stream format through an input
// procedure and gives them in another, with a channel map and, when the
// sample rates differ, rate conversion.
//
// The input side takes every format SampleDecode.h decodes; the output side
// is 32-bit native floats, interleaved, as the output units take them. The
// input procedure may answer fewer packets than asked (0 ends the stream for
// that fill); what it hands over beyond what the fill needs is kept for the
// next fill. A fill that meets the end of the stream also forgets the rate
// converter's state, so the next fill starts a fresh stream.
//
// Fills run on one thread at a time (the render thread); properties are set
// while no fill runs, except AudioConverterReset, which any thread may call:
// the reset takes effect at the start of the next fill.
#pragma once

#include "platform/sound/output/AudioTypes.h"

using AudioConverterRef = struct OpaqueAudioConverter*;
using AudioConverterPropertyID = UInt32;

enum : AudioConverterPropertyID {
  kAudioConverterChannelMap = 'chmp',                  // SInt32 per output channel: input channel or -1
  kAudioConverterDecompressionMagicCookie = 'dmgc',    // kept, not needed by these formats
  kAudioConverterCurrentInputStreamDescription = 'acid',
  kAudioConverterCurrentOutputStreamDescription = 'acod',
};

enum : OSStatus {
  kAudioConverterErr_UnspecifiedError = 'what',
};

using AudioConverterComplexInputDataProc = OSStatus (*)(AudioConverterRef converter, UInt32* ioNumberDataPackets,
                                                        AudioBufferList* ioData,
                                                        AudioStreamPacketDescription** outDataPacketDescription,
                                                        void* inUserData);

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* converter);
OSStatus AudioConverterDispose(AudioConverterRef converter);
OSStatus AudioConverterReset(AudioConverterRef converter);
OSStatus AudioConverterSetProperty(AudioConverterRef converter, AudioConverterPropertyID property, UInt32 size,
                                   const void* data);
OSStatus AudioConverterGetProperty(AudioConverterRef converter, AudioConverterPropertyID property, UInt32* ioSize,
                                   void* data);

// Fills the first buffer of `output` with up to `*ioOutputDataPacketSize`
// frames (fewer when the buffer is smaller) and stores the number given.
// A failing input procedure ends the fill with its status.
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef converter, AudioConverterComplexInputDataProc inputProc,
                                         void* inputProcUserData, UInt32* ioOutputDataPacketSize,
                                         AudioBufferList* output, AudioStreamPacketDescription* outPacketDescription);
