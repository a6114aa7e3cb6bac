/*
 * Implements the port backend on RtMidi. A Data object owns one RtMidiIn and one RtMidiOut,
 * created together at construction: first with RtMidi's unspecified API, then with JACK if that
 * throws. Every port call runs through Data::guarded, which opens a MidiErrorLatch window, catches
 * RtMidiError and then takes whatever the error callback reported during the call, so each failure
 * comes back as false plus a text. Received messages reach the handler through the static
 * onMessage callback, which gets the Data pointer as user data. Output from ALSA, JACK and
 * RtMidi's constructors goes to the log, and a repeated line is held back until a port opens.
 */
#include "rtmidiportbackend.h"

#include "logcategories.h"
#include "midierrorlatch.h"

#include <rtmidi/RtMidi.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#ifdef FOLVAR_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef FOLVAR_HAVE_JACK
#include <jack/jack.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>

namespace {

const QString DefaultInputClientName = QStringLiteral("RtMidi Input Client");
const QString DefaultOutputClientName = QStringLiteral("RtMidi Output Client");
const QString InputPortName = QStringLiteral("RtMidi Input");
const QString OutputPortName = QStringLiteral("RtMidi Output");
// Passed to RtMidiIn as its queue size limit when the input object is created.
constexpr unsigned int InputQueueLimit = 100;
// The error text of every guarded call made while either MIDI object is missing.
const QString NoMidiApi = QStringLiteral("No MIDI API available");

// The MIDI libraries print to standard error on their own, the same lines at
// every poll. Their lines go to our log instead, each once until a port opens.
QMutex libraryLinesLock;
// Trimmed lines already logged. It is shared by every backend instance and by the library
// callbacks, so each access holds libraryLinesLock.
QSet<QString> libraryLinesSaid;

// Logs each non-empty trimmed line not logged before, prefixed with the library name. For example,
// two polls that both print the same sequencer warning log it only once.
void logLibraryLines(const char* library, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QMutexLocker locker(&libraryLinesLock);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || libraryLinesSaid.contains(trimmed))
            continue;
        libraryLinesSaid.insert(trimmed);
        qCInfo(catMidi).noquote() << QLatin1String(library) + QLatin1String(":") << trimmed;
    }
}

// Called after a port opens, so a problem seen again later is logged again even though its text
// was logged before.
void forgetLibraryLines()
{
    QMutexLocker locker(&libraryLinesLock);
    libraryLinesSaid.clear();
}

#ifdef FOLVAR_HAVE_ALSA
void alsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    // vsnprintf truncates the formatted text to fit this buffer, terminator included.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Builds "file:line (function) text". When error is nonzero, ALSA's own text for that code is
    // appended after ": ".
    QString message = QStringLiteral("%1:%2 (%3) %4")
                          .arg(QString::fromUtf8(file))
                          .arg(line)
                          .arg(QString::fromUtf8(function), QString::fromLocal8Bit(text));
    if (error != 0)
        message += QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(error));
    logLibraryLines("ALSA", message);
}
#endif

#ifdef FOLVAR_HAVE_JACK
void jackMessage(const char* text)
{
    logLibraryLines("JACK", QString::fromLocal8Bit(text));
}
#endif

void routeLibraryMessages()
{
    // call_once makes the environment change and the handler installation happen once per process,
    // however many backends or JACK probes run.
    static std::once_flag routed;
    std::call_once(routed, [] {
        // A MIDI client must not start a sound server behind the user's back.
        if (qEnvironmentVariableIsEmpty("JACK_NO_START_SERVER"))
            qputenv("JACK_NO_START_SERVER", "1");
#ifdef FOLVAR_HAVE_ALSA
        // ALSA library errors now go to alsaMessage instead of standard error.
        snd_lib_error_set_handler(&alsaMessage);
#endif
#ifdef FOLVAR_HAVE_JACK
        // Both JACK's error and info messages go to the log through the same function.
        jack_set_error_function(&jackMessage);
        jack_set_info_function(&jackMessage);
#endif
    });
}

// RtMidi prints the warnings of a constructor, made before any error callback
// can be set, to std::cerr: they are taken into the log while it runs.
template <typename Construct>
void withRtMidiOutputLogged(Construct construct)
{
    std::ostringstream captured;
    // std::cerr writes into captured while construct runs. The old buffer is restored on both
    // paths; otherwise cerr would keep writing into a stream that no longer exists.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    try {
        construct();
    } catch (...) {
        std::cerr.rdbuf(previous);
        logLibraryLines("RtMidi", QString::fromStdString(captured.str()));
        // Rethrows after logging, so start can still try JACK when the default API fails.
        throw;
    }
    std::cerr.rdbuf(previous);
    logLibraryLines("RtMidi", QString::fromStdString(captured.str()));
}

} // namespace

struct RtMidiPortBackend::Data {
    // in and out are either both set or both null: null means no API started, and isUsable and
    // guarded test both.
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
    // Called by onMessage for each received message; an empty handler drops the message.
    MessageHandler handler;
    // Collects what onError reports between guarded's begin and take, so callback errors become
    // the call's result.
    MidiErrorLatch errors;

    ~Data()
    {
        // The input goes first so that no callback runs while the rest is torn down.
        in.reset();
        out.reset();
    }

    RtMidi* object(Direction direction) const
    {
        // Null when start failed; guarded checks this before any call dereferences it.
        return direction == Direction::Input ? static_cast<RtMidi*>(in.get()) : static_cast<RtMidi*>(out.get());
    }

    // Runs one RtMidi call; false with the error's text when no MIDI API
    // started, or when the call threw or reported an error.
    template <typename Call>
    bool guarded(Call call, QString& error)
    {
        if (!in || !out) {
            error = NoMidiApi;
            return false;
        }
        // begin comes before the call and take after it, so only reports made during this call
        // count. An empty take means success.
        errors.begin();
        try {
            call();
        } catch (const RtMidiError& exception) {
            error = QString::fromStdString(exception.getMessage());
            return false;
        }
        const QString reported = errors.take();
        if (reported.isEmpty())
            return true;
        error = reported;
        return false;
    }

    // userData is the Data pointer registered in start. Warnings and debug warnings go to the
    // latch as warnings; every other type is an error.
    static void onError(RtMidiError::Type type, const std::string& text, void* userData)
    {
        const QString message = QString::fromStdString(text);
        auto* data = static_cast<Data*>(userData);
        // The port poll repeats the same calls every second: a warning is said once.
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
            data->errors.reportWarning(message);
        else
            data->errors.reportError(message);
    }

    // The timestamp is ignored. The bytes are copied into a QByteArray before the handler sees
    // them.
    static void onMessage(double, std::vector<unsigned char>* message, void* userData)
    {
        auto* data = static_cast<Data*>(userData);
        if (!message || !data->handler)
            return;
        data->handler(QByteArray(reinterpret_cast<const char*>(message->data()), static_cast<int>(message->size())));
    }

    void create(RtMidi::Api api, const QString& inputClientName, const QString& outputClientName)
    {
        withRtMidiOutputLogged([&] {
            in = std::make_unique<RtMidiIn>(api, inputClientName.toStdString(), InputQueueLimit);
            // The output is created with the API the input actually got, so both objects use the
            // same API even when UNSPECIFIED let RtMidi choose.
            out = std::make_unique<RtMidiOut>(in->getCurrentApi(), outputClientName.toStdString());
        });
    }

    // A machine without an ALSA sequencer commonly has JACK: falling back to
    // it is no fault. The port manager reports a MIDI system that cannot be used.
    void start(const QString& inputClientName, const QString& outputClientName)
    {
        routeLibraryMessages();
        try {
            // UNSPECIFIED lets RtMidi pick its default API.
            create(RtMidi::UNSPECIFIED, inputClientName, outputClientName);
        } catch (const RtMidiError& exception) {
            qCInfo(catMidi).noquote() << "Default MIDI API unavailable:"
                                      << QString::fromStdString(exception.getMessage()) << "- trying JACK";
            // The input may already exist when the output's constructor threw, so both are reset
            // before the JACK attempt.
            in.reset();
            out.reset();
            try {
                create(RtMidi::UNIX_JACK, inputClientName, outputClientName);
            } catch (const RtMidiError& jackException) {
                qCInfo(catMidi).noquote()
                    << "No MIDI API could start:" << QString::fromStdString(jackException.getMessage());
                in.reset();
                out.reset();
                // Both objects stay null, so isUsable is false and every guarded call returns
                // NoMidiApi.
                return;
            }
        }
        // The callbacks are registered only once both objects exist. this stays valid because the
        // Data object is owned by d for the backend's lifetime.
        in->setErrorCallback(&Data::onError, this);
        out->setErrorCallback(&Data::onError, this);
        in->setCallback(&Data::onMessage, this);
        // SysEx is not ignored; timing and active sensing are.
        in->ignoreTypes(false, true, true);
        qCDebug(catMidi) << "MIDI input callback set up successfully.";
        qCDebug(catMidi) << "MIDI error callbacks set up successfully.";
        qCInfo(catMidi).noquote() << "MIDI API in use:"
                                  << QString::fromStdString(RtMidi::getApiDisplayName(in->getCurrentApi()));
    }
};

RtMidiPortBackend::RtMidiPortBackend()
    : RtMidiPortBackend(DefaultInputClientName, DefaultOutputClientName)
{
}

RtMidiPortBackend::RtMidiPortBackend(const QString& inputClientName, const QString& outputClientName)
    : d(std::make_unique<Data>())
{
    // start catches RtMidiError itself, so a machine without MIDI gives an unusable backend
    // instead of a failed construction.
    d->start(inputClientName, outputClientName);
}

RtMidiPortBackend::~RtMidiPortBackend() = default;

bool RtMidiPortBackend::isUsable() const
{
    return d->in && d->out;
}

bool RtMidiPortBackend::reachesMidiSystem() const
{
    if (!isUsable())
        return false;
    // RtMidi's JACK objects connect lazily and list no port without a server.
    return d->in->getCurrentApi() != RtMidi::UNIX_JACK || jackServerRunning();
}

QStringList RtMidiPortBackend::compiledApiNames()
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    QStringList names;
    for (RtMidi::Api api : apis)
        names.append(QString::fromStdString(RtMidi::getApiName(api)));
    return names;
}

bool RtMidiPortBackend::jackServerRunning()
{
#ifdef FOLVAR_HAVE_JACK
    routeLibraryMessages();
    jack_status_t status {};
    // JackNoStartServer keeps the probe from starting a server. A client that opens means one
    // answered, and it is closed at once.
    jack_client_t* probe = jack_client_open("folvar-probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
#else
    return false;
#endif
}

QString RtMidiPortBackend::apiName() const
{
    if (!isUsable())
        return QString();
    return QString::fromStdString(RtMidi::getApiName(d->in->getCurrentApi()));
}

bool RtMidiPortBackend::portCount(Direction direction, int& count, QString& error)
{
    // Reset first, so a caller sees 0 when the call fails.
    count = 0;
    return d->guarded([&] { count = static_cast<int>(d->object(direction)->getPortCount()); }, error);
}

bool RtMidiPortBackend::portName(Direction direction, int index, QString& name, QString& error)
{
    // Cleared first, so a caller sees an empty name when the call fails.
    name.clear();
    return d->guarded(
        [&] { name = QString::fromStdString(d->object(direction)->getPortName(static_cast<unsigned int>(index))); },
        error);
}

bool RtMidiPortBackend::openPort(Direction direction, int index, QString& error)
{
    // The port name used for this program's end is fixed per direction.
    const QString name = direction == Direction::Input ? InputPortName : OutputPortName;
    RtMidi* object = d->object(direction);
    const bool opened =
        d->guarded([&] { object->openPort(static_cast<unsigned int>(index), name.toStdString()); }, error);
    // A call that neither threw nor reported an error can still leave the port closed. That counts
    // as failure, with the index in the text.
    if (opened && !object->isPortOpen()) {
        error = QStringLiteral("Port %1 did not open").arg(index);
        return false;
    }
    if (opened) {
        // After a successful open, warnings and library lines are forgotten, so the next problem
        // is reported again.
        d->errors.forgetWarnings();
        forgetLibraryLines();
    }
    return opened;
}

void RtMidiPortBackend::closePort(Direction direction)
{
    QString ignored;
    // Any error from closing is discarded.
    d->guarded([&] { d->object(direction)->closePort(); }, ignored);
}

bool RtMidiPortBackend::send(const QByteArray& bytes, QString& error)
{
    return d->guarded(
        [&] {
            // Always sends through the output object.
            d->out->sendMessage(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                static_cast<size_t>(bytes.size()));
        },
        error);
}

void RtMidiPortBackend::setMessageHandler(MessageHandler handler)
{
    d->handler = std::move(handler);
}

bool RtMidiPortBackend::openVirtualPort(Direction direction, const QString& name, QString& error)
{
    // Opens on the same per-direction object that openPort uses.
    return d->guarded([&] { d->object(direction)->openVirtualPort(name.toStdString()); }, error);
}
