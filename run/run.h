// The whole run, from banner to closing message.
#pragma once

// Returns the process's exit status.
int quibrax_run();
