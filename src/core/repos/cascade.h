#pragma once

#include "models/records.h"

#include <QString>

#include <vector>

// What deleting a client, a project or a task would take with it; computed before asking.
struct DeleteImpact {
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    int milestones = 0;
    int scopeChanges = 0;
    int notes = 0;

    int fileCount() const;  // attachments of the tasks
    bool isEmpty() const;
};

// What a deletion removed, kept by the undo toast.
struct DeletedBundle {
    std::vector<Client> clients;
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    std::vector<Milestone> milestones;
    std::vector<ScopeChange> scopeChanges;
    std::vector<NoteItem> notes;

    bool isEmpty() const;
    // Saves every record again (new stamps, tombstones cleared), parents before children so a
    // screen never shows a child whose parent is still missing. A store error stops it and
    // reaches the caller.
    void restore() const;
};

// Over the client's live projects.
DeleteImpact clientDeleteImpact(const QString& clientUuid);
// Empty when no live project has that uuid.
DeleteImpact projectDeleteImpact(const QString& projectUuid);
// Just the task, so the question mentions it and its files.
DeleteImpact taskDeleteImpact(const TaskItem& task);

// "common.confirm_delete", and when anything else goes too, a note listing it.
QString cascadeConfirmMessage(const DeleteImpact& impact);

// Removes the project's tasks, milestones, scope changes and notes, then the project, each
// write done before the next. A store error stops it there: what is removed stays removed.
DeletedBundle deleteProjectWithChildren(const QString& projectUuid);
// Also discards a timer running on the project (undo does not bring it back).
DeletedBundle deleteProjectCascade(const QString& projectUuid);
// The client's projects one by one with their children, then the client.
DeletedBundle deleteClientCascade(const QString& clientUuid);
// Removes one task; the bundle holds just that task.
DeletedBundle deleteTask(const TaskItem& task);
