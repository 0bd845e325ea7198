// glytab-history upload --fhir: the readings as FHIR transaction Bundles
// (export/fhir.h) posted to a FHIR server's base in batches, with a bearer
// token, each batch's readings marked for that server (kind 'fhir') once it
// answered with the transaction's response; retried as the Nightscout
// upload is.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "companion/day.h"
#include "export/fhir.h"
#include "history/db.h"
#include "history/records.h"
#include "history/sent.h"
#include "historycmd/upload_send.h"

// Whether a is a FHIR server's answer to a transaction: 2xx, JSON (or
// FHIR's JSON) and a Bundle of type transaction-response. false, with why,
// else.
bool IsFhirAck(const UpAnswer& a, std::string* why);

struct UpFhir {
    Db* db = nullptr;
    std::string url; // the server's base, as the marks name it
    const UpPoster* poster = nullptr;
    FhirPatient patient;
    FhirDoc doc;
    std::string bundle;          // the batch's entries
    std::vector<HistSent> batch; // its readings' copies
    UpResult res;                // entries: the Observations acknowledged
    bool stopped = false;
};

// Takes the next reading, in time order: posted when send (not marked
// for this server), else only counted so that each copy keeps its
// identifier; a full batch is posted first. false once the upload stopped.
bool UpFhirTake(UpFhir* u, const Reading& r, bool send);
// Posts the last batch; false when the upload has stopped.
bool UpFhirRest(UpFhir* u);

// Every FHIR reading of the meters within days, those not marked for
// u->url sent (all of them when resend). *taken: how many Observations
// were to go.
DbResult UploadFhir(Db& db, const std::vector<HistMeter>& meters, const DayRange& days, bool resend,
                    UpFhir* u, size_t* taken);
