// The reads of a workspace load on the local workspace server, and sample
// data for them: tasks, groups, sprints, statuses, tags, settings,
// flashcards, documents, calendar, columns and the workflow list.
#pragma once

#include <QString>

namespace dravel::test {

class LocalWorkspaceServer;

void installWorkspaceLoadRoutes(LocalWorkspaceServer& server);

// Fills every collection the load reads with a plausible workspace of the
// user: `taskCount` tasks spread over groups and sprints, some with due
// dates, recurrences, subtasks, tags and assignees.
void seedSampleWorkspace(LocalWorkspaceServer& server, const QString& userId, int taskCount = 40);

// Whether the workflow summary rows carry "section" (a newer server) or not,
// so the client reads the sections from the full workflow list.
void setWorkflowSummarySections(LocalWorkspaceServer& server, bool withSections);

}  // namespace dravel::test
