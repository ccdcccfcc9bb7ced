#pragma once
// Why a page could not be loaded, as far as the launcher tells the user.
#include <QString>

enum class LoadFailureDomain { None, Connection, Dns, Http, Other };

struct LoadFailure {
    LoadFailureDomain domain = LoadFailureDomain::None;
    int code = 0;        // the network layer's error number (negative), or the HTTP status
    QString description; // the engine's words for it
};

// True when the failure says the network itself is out of reach (no connection,
// no name resolution, a timeout, the proxy), not that the server answered badly.
bool IsNetworkFailure(const LoadFailure& failure);

// The message after the login page could not be loaded several times in a row:
// the network one where the network is the cause, else one that names the failure.
QString LoginLoadFailureText(const LoadFailure& failure);
