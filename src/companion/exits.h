// The exit statuses every companion gives, as their manual pages say.
#pragma once

enum CompExit {
    CompDone = 0,       // done
    CompLeftOut = 1,    // some lines or readings were left out (each said)
    CompBadInput = 2,   // bad usage, or a file that cannot be read or written
    CompDbFailed = 3,   // the history cannot be used (then nothing in it changed)
    CompRefused = 4,    // a site refused the secret
    CompSendFailed = 5, // a site could not be reached or failed after the retries
};
