/*
 * Handles one request found in the shared block on the driver host's side. It decodes the request,
 * dispatches it to the matching DriverApi entry and writes the result, or the error the call
 * raised, back over the same block. The library works on the Request's own copies of the texts,
 * which EncodeReply then packs into the reply.
 */
#include "serve.h"

#include <new>

#include "automation_error.h"
#include "reply.h"
#include "request.h"

namespace nydrax1::remote {
namespace {

int32_t Call(DriverApi& library, Request& request) {
    // The two arguments are narrowed to int16_t for the short-typed entries; MetsSBloc, emets,
    // recois and version take arguments[0] at its full width.
    const int16_t first = static_cast<int16_t>(request.arguments[0]);
    const int16_t second = static_cast<int16_t>(request.arguments[1]);
    switch (request.function) {
        // The no-op answers 0 without any call into the library.
        case Function::kNoOp: return 0;
        case Function::kConnecter: return library.Connecter(request.Text(0));
        case Function::kDeconnecter: return library.Deconnecter();
        case Function::kLisEA: return library.lisEA(first);
        case Function::kLisEBBloc: return library.lisEBBloc();
        case Function::kLisEF: return library.lisEF(first);
        case Function::kLisEB: return library.lisEB(first);
        case Function::kIdentifierCapteur:
            // The library writes the floats and the three fixed fields straight into the Request,
            // and EncodeReply sends them back from there.
            return library.IdentifierCapteur(first, &request.minimum, &request.maximum, request.Text(0),
                                             request.Text(1), request.Text(2));
        case Function::kCalibreKRV: return library.calibreKRV(first, second);
        case Function::kMetsSB: return library.MetsSB(first, second);
        case Function::kMetsSA: return library.MetsSA(first, second);
        case Function::kMetsSBloc: return library.MetsSBloc(request.arguments[0]);
        // The room passed to the library is the decoded text's length without its NUL.
        case Function::kEmets: return library.emets(request.Text(0), request.arguments[0], request.Length(0));
        case Function::kRecois: return library.recois(request.Text(0), request.arguments[0], request.Length(0));
        case Function::kMonopoliserNydra: return library.MonopoliserNydra();
        case Function::kLibererNydra: return library.LibererNydra();
        case Function::kVideTampon: return library.vide_tampon();
        case Function::kVersion: return library.version(request.Text(0), request.arguments[0]);
        // Quit is answered in Serve before Call is reached, and a function at kCount is refused by
        // DecodeRequest, so neither is dispatched.
        case Function::kQuit:
        case Function::kCount: break;
    }
    return 0;
}

}  // namespace

Served Serve(DriverApi& library, unsigned char* block, std::size_t size) {
    Request request;
    try {
        if (!DecodeRequest(block, size, request)) return Served::kRefused;
        if (request.function == Function::kQuit) return Served::kQuit;
        EncodeReply(request, Call(library, request), block, size);
    } catch (const AutomationError& error) {
        EncodeFailure(request, error.number(), error.description(), block, size);
    } catch (const std::bad_alloc&) {
        // Running out of memory, whether in the library or while copying texts, is sent as
        // kOutOfMemoryError, which DecodeReply turns back into std::bad_alloc.
        EncodeFailure(request, kOutOfMemoryError, u"Out of memory", block, size);
    }
    return Served::kReplied;
}

}  // namespace nydrax1::remote
