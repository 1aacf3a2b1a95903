/*
 * Turns the room service's enums into text for logs and messages, and a raw disconnect number into
 * a cause. The name functions are plain switches that return string literals, so callers never
 * free the result and may keep the pointer. None of the functions has state or depends on another,
 * so they can be called in any order.
 */
#include "platform/net/NetTypes.h"

namespace vorn {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a cause is added. A value outside the enum, possible after a cast from a number, falls through
// to "UNKNOWN".
const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::NONE:
            return "NONE";
        case DisconnectCause::CLIENT_REQUESTED:
            return "CLIENT_REQUESTED";
        case DisconnectCause::CONNECT_FAILED:
            return "CONNECT_FAILED";
        case DisconnectCause::VERSION_MISMATCH:
            return "VERSION_MISMATCH";
        case DisconnectCause::PROTOCOL_MISMATCH:
            return "PROTOCOL_MISMATCH";
        case DisconnectCause::PROTOCOL_VIOLATION:
            return "PROTOCOL_VIOLATION";
        case DisconnectCause::LIMIT_EXCEEDED:
            return "LIMIT_EXCEEDED";
        case DisconnectCause::RATE_LIMITED:
            return "RATE_LIMITED";
        case DisconnectCause::TIMEOUT:
            return "TIMEOUT";
        case DisconnectCause::SERVER_SHUTDOWN:
            return "SERVER_SHUTDOWN";
        case DisconnectCause::SERVER_FULL:
            return "SERVER_FULL";
    }
    return "UNKNOWN";
}

DisconnectCause DisconnectCauseFromCode(uint32_t code) {
    // Relies on SERVER_FULL being the last cause and on the values running from 0 without gaps: 10
    // gives SERVER_FULL, 11 gives NONE. A cause added after it must replace it in this check, or
    // its code will be read as NONE.
    if (code > static_cast<uint32_t>(DisconnectCause::SERVER_FULL)) return DisconnectCause::NONE;
    return static_cast<DisconnectCause>(code);
}

// The text matches the enumerator, not the number, so a new code needs its own case here or it
// will show as "UNKNOWN".
const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::OK:
            return "OK";
        case ErrorCode::NO_MATCHING_ROOM:
            return "NO_MATCHING_ROOM";
        case ErrorCode::ROOM_NOT_FOUND:
            return "ROOM_NOT_FOUND";
        case ErrorCode::ROOM_FULL:
            return "ROOM_FULL";
        case ErrorCode::ROOM_CLOSED:
            return "ROOM_CLOSED";
        case ErrorCode::ROOM_NAME_TAKEN:
            return "ROOM_NAME_TAKEN";
        case ErrorCode::INVALID_OPERATION:
            return "INVALID_OPERATION";
        case ErrorCode::NOT_IN_ROOM:
            return "NOT_IN_ROOM";
        case ErrorCode::NOT_YOUR_PLAYER:
            return "NOT_YOUR_PLAYER";
        case ErrorCode::NOT_YOUR_OBJECT:
            return "NOT_YOUR_OBJECT";
        case ErrorCode::UNKNOWN_OBJECT:
            return "UNKNOWN_OBJECT";
        case ErrorCode::OBJECT_LIMIT:
            return "OBJECT_LIMIT";
        case ErrorCode::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
    }
    return "UNKNOWN";
}

// Used in the client's warning when the server refuses a request, so an operation without a case
// would be logged there as "UNKNOWN".
const char* NetOperationName(NetOperation op) {
    switch (op) {
        case NetOperation::NONE:
            return "NONE";
        case NetOperation::SET_PLAYER_PROPERTIES:
            return "SET_PLAYER_PROPERTIES";
        case NetOperation::SET_ROOM_PROPERTIES:
            return "SET_ROOM_PROPERTIES";
        case NetOperation::JOIN_RANDOM_ROOM:
            return "JOIN_RANDOM_ROOM";
        case NetOperation::CREATE_ROOM:
            return "CREATE_ROOM";
        case NetOperation::JOIN_ROOM:
            return "JOIN_ROOM";
        case NetOperation::JOIN_RANDOM_OR_CREATE:
            return "JOIN_RANDOM_OR_CREATE";
        case NetOperation::LEAVE_ROOM:
            return "LEAVE_ROOM";
        case NetOperation::INSTANTIATE:
            return "INSTANTIATE";
        case NetOperation::DESTROY:
            return "DESTROY";
        case NetOperation::WRITE_STATE:
            return "WRITE_STATE";
        case NetOperation::SET_INTEREST_GROUPS:
            return "SET_INTEREST_GROUPS";
        case NetOperation::ROOM_LIST:
            return "ROOM_LIST";
        case NetOperation::SET_NAME:
            return "SET_NAME";
    }
    return "UNKNOWN";
}

}  // namespace vorn
