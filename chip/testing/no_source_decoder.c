/* The decoder header compiled as firmware that reads no bank image compiles
 * it, with QUENDREL_NO_SOURCE: host_decoder.c's calls under the names
 * NoSource... that host_decoder.h declares beside them. */
#define QUENDREL_NO_SOURCE
#define HostDecode NoSourceDecode
#define HostStreamDecode NoSourceStreamDecode
#define HostSourceDecode NoSourceSourceDecode
#define HostSourceStreamDecode NoSourceSourceStreamDecode
#define HostSourceWindow NoSourceSourceWindow
#define HostReaderBytes NoSourceReaderBytes
#define HostImaStep NoSourceImaStep
#define HostClipSum NoSourceClipSum
#include "host_decoder.c"
