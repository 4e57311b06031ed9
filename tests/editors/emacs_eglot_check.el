;;; Run by emacs_eglot_test.sh in a batch Emacs on a scratch copy of the
;;; example board ($BOARD): loads the Emacs lines of docs/editors.md
;;; ($EDITOR_LINES), opens MENUS.ZNT, which they give the mode zent-mode and
;;; the server through eglot, types an error and waits for its diagnostic in
;;; Flymake. Failures go to $EGLOT_FAILURES.
(require 'eglot)
(defvar zent-failures nil)
(defun zent-fail (text) (push text zent-failures))

(defun zent-wait (test seconds)
  "Waits up to SECONDS for TEST to give non-nil, giving it its value."
  (let ((end (+ (float-time) seconds)) value)
    (while (and (not (setq value (funcall test))) (< (float-time) end))
      (accept-process-output nil 0.1))
    value))

(load (getenv "EDITOR_LINES") nil t)
(find-file (expand-file-name "MENUS.ZNT" (getenv "BOARD")))
;; Batch Emacs runs no command loop: the hook eglot-ensure leaves on
;; post-command-hook is run here, as after a command.
(run-hooks 'post-command-hook)
(cond
 ((not (eq major-mode 'zent-mode))
  (zent-fail (format "MENUS.ZNT is in %s, not zent-mode" major-mode)))
 ((not (zent-wait #'eglot-current-server 20))
  (zent-fail "eglot did not connect to the server"))
 (t
  (goto-char (point-min))
  (search-forward "MENU:TOP")
  (end-of-line)
  (insert "\nTHIS IS NO KEYWORD")
  ;; No idle time passes in batch: the change is sent and Flymake started
  ;; by hand.
  (eglot--signal-textDocument/didChange)
  (let ((found (zent-wait (lambda ()
                            (flymake-start)
                            (seq-find (lambda (d) (string-match-p "no-keyword"
                                                                  (flymake-diagnostic-text d)))
                                      (flymake-diagnostics)))
                          20)))
    (cond
     ((not found) (zent-fail "no diagnostic for the line typed without a keyword"))
     ((/= (line-number-at-pos (flymake-diagnostic-beg found))
          (1+ (save-excursion (goto-char (point-min)) (search-forward "MENU:TOP")
                              (line-number-at-pos))))
      (zent-fail (format "the diagnostic is on line %d"
                         (line-number-at-pos (flymake-diagnostic-beg found)))))
     ((not (string-match-p "zent" (flymake-diagnostic-text found)))
      (zent-fail (format "the diagnostic does not name zent: %s"
                         (flymake-diagnostic-text found))))))))
(when zent-failures
  (with-temp-file (getenv "EGLOT_FAILURES")
    (insert (mapconcat #'identity (nreverse zent-failures) "\n") "\n")))
(ignore-errors (eglot-shutdown (eglot-current-server)))
(kill-emacs 0)
