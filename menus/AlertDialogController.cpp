/*
 * Copies the static MessageText at each enable; a message set while the dialog is open waits for
 * the next one.
 */
#include "menus/AlertDialogController.h"

void AlertDialogController::onEnable() {
  if (Text) Text->text = MessageText;
}
