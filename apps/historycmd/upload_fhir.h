// glytab-history upload --fhir: the readings as FHIR transaction Bundles
// (export/fhir.h) posted to a FHIR server's base in batches, with a bearer
// token, each batch's readings marked for that server (kind 'fhir') once it
// answered with the transaction's response; retried as the Nightscout
// upload is.
#pragma once
#include <cstddef>
#include <set>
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
    const UpPoster* deleter = nullptr; // DELETE of a path (body ignored), same server
    FhirPatient patient;
    FhirDoc doc;
    std::string bundle;              // the batch's entries
    std::vector<HistSent> batch;     // its readings' copies
    std::vector<HistSent> withdrawn; // deleted, their marks not yet taken back
    int64_t person = 0;              // people.id: only that person's readings go
    UpResult res;                    // entries: the Observations acknowledged
    bool stopped = false;
};

// Takes the next reading, in time order: posted when send (not marked
// for this server), else only counted so that each copy keeps its
// identifier; a full batch is posted first. false once the upload stopped.
bool UpFhirTake(UpFhir* u, const Reading& r, bool send);
// Takes the next reading when it is set aside, in its place among the
// others (its copies keep the others' identifiers where they are): each
// copy of it the server holds (marked) is withdrawn by a conditional
// delete, DELETE [base]/TYPE?identifier=SYSTEM|VALUE (TYPE its resource,
// FhirResourceOf); a 2xx, or a
// 404 or 410 (none there), takes its mark back. A server that allows no
// delete (405) keeps it, and its mark: counted in res.kept. false once the
// upload stopped.
bool UpFhirAside(UpFhir* u, const Reading& r, const std::set<HistSent>& marked);
// Posts the last batch and takes back the marks of what was withdrawn;
// false when the upload has stopped.
bool UpFhirRest(UpFhir* u);

// Every FHIR reading of the meters within days, those not marked for
// u->url sent (all of them when resend), those set aside withdrawn
// (UpFhirAside) and counted in *aside. *taken: how many resources were
// to go. The Bundle writer's kinds go (FhirTakes), a HIGH in the units its
// download showed.
DbResult UploadFhir(Db& db, const std::vector<HistMeter>& meters, const DayRange& days, bool resend,
                    UpFhir* u, size_t* taken, size_t* aside = nullptr);
