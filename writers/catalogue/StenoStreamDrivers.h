#pragma once
// How a driver joins the catalogue: one line in the driver's own source file,
//
//   STENO_STREAM_DRIVER(8, CTessStenoFile);
//   STENO_STREAM_DRIVER_CONFIGURE(20, CStenturaUsbRealtime, &CStenturaUsbRealtime::Configure);
//
// registers a maker for that writer-type id (the catalogue row must exist). The maker builds the
// driver as TStenoStreamClosing<Class>(id), whose destructor closes the source before any part of
// the driver goes. A type without a registered driver gives no source (NewStenoStream: null).
#include "stream/StenoStream.h"

using StenoStreamMaker = CStenoStream* (*)(long nID);
using StenoStreamConfigurer = void (*)();

struct CStenoStreamDriver {
    StenoStreamMaker make = nullptr;
    StenoStreamConfigurer configure = nullptr;
};

// The driver of a writer-type id (both members null when none is registered).
CStenoStreamDriver StenoStreamGetDriver(long nID);
// Registers the driver of an id at load; a second driver for one id, or an id without a
// catalogue row, stops the program with a message (a build fault).
void StenoStreamRegisterDriver(long nID, CStenoStreamDriver driver);
// Puts another driver in place (tests); returns the one it replaced.
CStenoStreamDriver StenoStreamReplaceDriver(long nID, CStenoStreamDriver driver);

template <class TDriver>
CStenoStream* StenoStreamMake(long nID)
{
    return new TStenoStreamClosing<TDriver>(nID);
}

struct CStenoStreamDriverRegistration {
    CStenoStreamDriverRegistration(long nID, CStenoStreamDriver driver) { StenoStreamRegisterDriver(nID, driver); }
};

#define STENO_STREAM_DRIVER_CAT2(a, b) a##b
#define STENO_STREAM_DRIVER_CAT(a, b) STENO_STREAM_DRIVER_CAT2(a, b)
#define STENO_STREAM_DRIVER(id, Class)                                                              \
    static const CStenoStreamDriverRegistration STENO_STREAM_DRIVER_CAT(g_stenoStreamDriver, __LINE__)( \
        (id), CStenoStreamDriver{&StenoStreamMake<Class>, nullptr})
#define STENO_STREAM_DRIVER_CONFIGURE(id, Class, configure)                                         \
    static const CStenoStreamDriverRegistration STENO_STREAM_DRIVER_CAT(g_stenoStreamDriver, __LINE__)( \
        (id), CStenoStreamDriver{&StenoStreamMake<Class>, (configure)})
